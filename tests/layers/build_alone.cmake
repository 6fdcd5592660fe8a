# cmake -DSOURCE=... -DBUILD=... -DGENERATOR=... -P build_alone.cmake
# Configures, builds and runs the machine as a project of its own.
file(REMOVE_RECURSE "${BUILD}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD}" -j 4 COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${BUILD}/machine_alone" COMMAND_ERROR_IS_FATAL ANY)
