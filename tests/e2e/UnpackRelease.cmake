# Makes the package and unpacks it afresh, so that the 32-bit stage runs the very files the
# ZIP holds. Usage: cmake -D CPACK=... -D BUILD=... -D PACKAGE=... -D UNPACKED=... -P UnpackRelease.cmake
execute_process(COMMAND ${CPACK} WORKING_DIRECTORY ${BUILD} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${UNPACKED})
file(MAKE_DIRECTORY ${UNPACKED})
file(ARCHIVE_EXTRACT INPUT ${BUILD}/dist/${PACKAGE}.zip DESTINATION ${UNPACKED})
