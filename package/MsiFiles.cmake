# Writes files.wxs, the installer's fragment for every staged file but the two programs, which
# VodAva_Velquor.wxs places itself, and register-converter.cmd, which the installer leaves out.
# Run in the folder that holds the staged files as stage/: cmake -D WIXL_HEAT=path -P MsiFiles.cmake
file(GLOB_RECURSE files RELATIVE ${CMAKE_CURRENT_BINARY_DIR}/stage ${CMAKE_CURRENT_BINARY_DIR}/stage/*)
list(FILTER files EXCLUDE REGEX "^(bin/win32/VodAva_Velquor\\.exe|bin/win32/Velquor\\.exe|register-converter\\.cmd)$")
list(TRANSFORM files PREPEND stage/)
list(JOIN files "\n" listing)
file(WRITE files.txt "${listing}\n")
execute_process(COMMAND ${WIXL_HEAT} -p stage/ --directory-ref INSTALLDIR --component-group DataFiles
                        --var var.Stage
                INPUT_FILE files.txt OUTPUT_FILE files.wxs COMMAND_ERROR_IS_FATAL ANY)
