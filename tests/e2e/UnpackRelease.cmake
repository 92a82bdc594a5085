# Makes the package, in a folder of the tests' own and not in dist/, and unpacks it afresh, so
# that the 32-bit stage runs the very files the ZIP holds.
# Usage: cmake -D CPACK=... -D BUILD=... -D PACKAGE=... -D PACKAGES=... -D UNPACKED=... -P UnpackRelease.cmake
execute_process(COMMAND ${CPACK} -B ${PACKAGES} WORKING_DIRECTORY ${BUILD} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${UNPACKED})
file(MAKE_DIRECTORY ${UNPACKED})
file(ARCHIVE_EXTRACT INPUT ${PACKAGES}/${PACKAGE}.zip DESTINATION ${UNPACKED})
