# cmake -P script: configures a sanitizer build of the project in BINARY_DIR (once; later runs only
# rebuild), builds TARGET there and runs it with AddressSanitizer and UBSan stopping at the first error.
# Variables: SOURCE_DIR BINARY_DIR GENERATOR BUILD_TYPE C_COMPILER CXX_COMPILER MAVLINK_DEFINITIONS
# SHARED_DATA TARGET TEST_DIR.

if(NOT EXISTS "${BINARY_DIR}/CMakeCache.txt")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
                -DZVT_SANITIZE=ON -DZVT_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
                -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                -DZVT_MAVLINK_DEFINITIONS=${MAVLINK_DEFINITIONS} -DZVT_SHARED_DATA=${SHARED_DATA}
        OUTPUT_QUIET
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE "${BINARY_DIR}/CMakeCache.txt")
        message(FATAL_ERROR "configuring the sanitizer build in ${BINARY_DIR} failed")
    endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${TARGET} with sanitizers failed")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
            ${BINARY_DIR}/${TEST_DIR}/${TARGET}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} failed under the sanitizers (${result})")
endif()
