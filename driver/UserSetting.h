#pragma once

// Windows only: settings of the Wine prefix's user, which programs started afterwards read
// (Wine reads them when a process starts).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// A value under HKEY_CURRENT_USER, set while it lives and put back as it was at the end. Every
// program of the prefix started meanwhile sees it.
class UserSetting {
public:
    UserSetting(const std::wstring& key, const std::wstring& name, DWORD value);
    UserSetting(const std::wstring& key, const std::wstring& name, const std::wstring& value);
    ~UserSetting();
    UserSetting(const UserSetting&) = delete;
    UserSetting& operator=(const UserSetting&) = delete;

    bool Set() const { return set_; }

private:
    UserSetting(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, std::size_t size);

    struct Value {
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    void Write(const Value& value);

    std::wstring key_, name_;
    std::optional<Value> before_;
    bool set_ = false;
};

// The screen's dots per inch, as the user's display setting gives it.
class ScreenDpi : public UserSetting {
public:
    explicit ScreenDpi(DWORD dpi);
};

// A system library that a program cannot load, as if it were missing.
class MissingLibrary : public UserSetting {
public:
    MissingLibrary(const std::wstring& program, const std::wstring& library);
};

// A system library that a program takes from a file of its name beside itself before Wine's own,
// as Windows looks for a library that is no KnownDLL.
class NativeFirstLibrary : public UserSetting {
public:
    NativeFirstLibrary(const std::wstring& program, const std::wstring& library);
};
