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
                INPUT_FILE files.txt OUTPUT_VARIABLE fragment COMMAND_ERROR_IS_FATAL ANY)
# wixl-heat names the folders by a digest of where the build runs: they are numbered in their
# order instead, so that a build of one commit gives the same installer wherever it runs.
string(REGEX MATCHALL "dir[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]+" folders "${fragment}")
list(REMOVE_DUPLICATES folders)
set(number 0)
foreach(folder IN LISTS folders)
    math(EXPR number "${number} + 1")
    string(REPLACE "${folder}" "DataFolder${number}" fragment "${fragment}")
endforeach()
file(WRITE files.wxs "${fragment}")
