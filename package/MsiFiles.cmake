# Writes files.wxs, the installer's fragment for every staged file but the two programs and
# PROJ's database beside them, which VodAva_Velquor.wxs places itself, and
# register-converter.cmd, which the installer leaves out.
# The fragment keeps the rules of a package that installs into the user's profile, as
# VodAva_Velquor.wxs does: each component's key path is a value under HKCU, named by the file's
# path, and each folder is removed with the package.
# Run in the folder that holds the staged files as stage/: cmake -D WIXL_HEAT=path -P MsiFiles.cmake
file(GLOB_RECURSE files RELATIVE ${CMAKE_CURRENT_BINARY_DIR}/stage ${CMAKE_CURRENT_BINARY_DIR}/stage/*)
list(FILTER files EXCLUDE REGEX "^(bin/win32/VodAva_Velquor\\.exe|bin/win32/Velquor\\.exe|bin/win32/proj\\.db|register-converter\\.cmd)$")
list(TRANSFORM files PREPEND stage/)
list(JOIN files "\n" listing)
file(WRITE files.txt "${listing}\n")
execute_process(COMMAND ${WIXL_HEAT} -p stage/ --directory-ref INSTALLDIR --component-group DataFiles
                        --var var.Stage
                INPUT_FILE files.txt OUTPUT_VARIABLE fragment COMMAND_ERROR_IS_FATAL ANY)
# wixl-heat names the folders by a digest of where the build runs: they are numbered in their
# order instead, so that a build of one commit gives the same installer wherever it runs.
string(REGEX MATCHALL "dir[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]+" folders "${fragment}")
list(REMOVE_DUPLICATES folders)
set(number 0)
foreach(folder IN LISTS folders)
    math(EXPR number "${number} + 1")
    string(REPLACE "${folder}" "DataFolder${number}" fragment "${fragment}")
    # A folder's own RemoveFolder goes in its first component (wixl ignores RemoveFolder's
    # Directory), the root's, ".", too: Windows Installer counts it a folder of its own.
    string(REGEX REPLACE "(<Directory Id=\"DataFolder${number}\" Name=\"[^\"]+\">[ \n]*<Component [^>]*>)"
                         "\\1\n          <RemoveFolder Id=\"DataFolder${number}Removal\" On=\"uninstall\"/>"
                         fragment "${fragment}")
    if(NOT fragment MATCHES "DataFolder${number}Removal")
        message(FATAL_ERROR "The staged folder DataFolder${number} holds no file of its own: its removal has no component.")
    endif()
endforeach()
string(REGEX REPLACE "<File Id=\"([^\"]+)\" KeyPath=\"yes\" Source=\"\\$\\(var\\.Stage\\)/([^\"]+)\"/>"
                     "<File Id=\"\\1\" Source=\"$(var.Stage)/\\2\"/>\n          <RegistryValue Root=\"HKCU\" Key=\"Software\\\\VodAva_Velquor\\\\Installer\" Name=\"\\2\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>"
                     fragment "${fragment}")
if(fragment MATCHES "KeyPath=\"yes\" Source=")
    message(FATAL_ERROR "wixl-heat wrote a file as a key path in a form that MsiFiles.cmake does not know.")
endif()
file(WRITE files.wxs "${fragment}")
