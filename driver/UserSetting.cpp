#include "UserSetting.h"

UserSetting::UserSetting(const std::wstring& key, const std::wstring& name, DWORD value)
    : UserSetting(key, name, REG_DWORD, &value, sizeof value)
{
}

UserSetting::UserSetting(const std::wstring& key, const std::wstring& name, const std::wstring& value)
    : UserSetting(key, name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t))
{
}

UserSetting::UserSetting(const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                         std::size_t size)
    : key_(key), name_(name)
{
    DWORD length = 0;
    DWORD beforeType = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, &beforeType, nullptr, &length) ==
        ERROR_SUCCESS) {
        Value before{beforeType, std::vector<BYTE>(length)};
        RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, nullptr, before.data.data(), &length);
        before_ = before;
    }
    auto* bytes = static_cast<const BYTE*>(data);
    Write({type, std::vector<BYTE>(bytes, bytes + size)});
}

UserSetting::~UserSetting()
{
    if (before_)
        Write(*before_);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
}

void UserSetting::Write(const Value& value)
{
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

ScreenDpi::ScreenDpi(DWORD dpi) : UserSetting(L"Control Panel\\Desktop", L"LogPixels", dpi) {}

// Wine's own per-program settings: a library's load order, where an empty one is "disabled".
// (The variable WINEDLLOVERRIDES would not do: a program started by another takes Wine's
// variables from the Unix environment of its starter, not from the environment block it is
// given.)
namespace {

std::wstring LoadOrders(const std::wstring& program)
{
    return L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides";
}

}  // namespace

MissingLibrary::MissingLibrary(const std::wstring& program, const std::wstring& library)
    : UserSetting(LoadOrders(program), library, std::wstring())
{
}

NativeFirstLibrary::NativeFirstLibrary(const std::wstring& program, const std::wstring& library)
    : UserSetting(LoadOrders(program), library, L"native,builtin")
{
}
