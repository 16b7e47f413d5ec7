# Helpers shared by every area's CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/ZvtLayers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZvtTestUnits.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZvtQmlCache.cmake)

# GStreamer's plug-in registry of the tree's tests, built once (tests/CMakeLists.txt) and read by each.
set(ZVT_GST_REGISTRY "${CMAKE_BINARY_DIR}/gstreamer-registry.bin")

set(ZVT_UNITY_BATCH_SIZE 8 CACHE STRING "Source files of a library compiled as one unit (0: each on its own)")

# One precompiled header of Qt, built once per tree and used by every library. It is made with no Qt module macro
# (QT_GUI_LIB and the like) defined, and the headers in it test none, so a library linking any Qt modules can use
# it; -Werror=invalid-pch stops the build where one cannot.
set(ZVT_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QHash> <QtCore/QMap> <QtCore/QTimer> <QtCore/QSettings> <QtCore/QLoggingCategory>
    <QtCore/QPointer> <QtCore/QSharedPointer> <QtCore/QDebug>)
add_library(ZvtPch OBJECT ${CMAKE_CURRENT_LIST_DIR}/ZvtPch.cpp)
target_link_libraries(ZvtPch PRIVATE Qt6::Core)
set_target_properties(ZvtPch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
target_precompile_headers(ZvtPch PRIVATE ${ZVT_PCH_HEADERS})

# zvt_use_pch(<target>): the tree's precompiled header for this target.
function(zvt_use_pch target)
    target_precompile_headers(${target} REUSE_FROM ZvtPch)
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
endfunction()

# zvt_add_library(<name> SOURCES ... [DEPENDS ...])
# A shared library for one area; its directory is on the include path of its users. The library must be in a
# layer of cmake/ZvtLayers.cmake and depend on nothing of a later layer. Shared, so that the many test
# executables don't each carry a copy of every layer below them.
function(zvt_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    zvt_check_layer(${name} ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ZVT_LAYER_LIBRARIES ${name})
    add_library(${name} SHARED ${ARG_SOURCES})
    # No per-library export macro: the compile lines stay those of every other library (and of ccache).
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    zvt_use_pch(${name})
endfunction()

# zvt_unity_build(<target> <batch>): the target's own C++ files compile <batch> to a unit: each file's own code is
# small next to the headers it reads. The unit files include the sources by paths relative to themselves, so a
# clone in another folder compiles the same text (and takes it from the compiler cache); CMake's own unity files
# hold absolute paths. Called once the target has all its sources.
function(zvt_unity_build target batch)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(unit_dir "${binary_dir}/${target}_units")
    set(members "")
    set(units "")
    set(content "")
    set(count 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
        get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" in_build)
        # A file named twice (relative and absolute) is compiled once.
        if(generated OR in_build OR "${path}" IN_LIST members)
            continue()
        endif()
        file(RELATIVE_PATH relative "${unit_dir}" "${path}")
        string(APPEND content "#include \"${relative}\"\n")
        list(APPEND members "${path}")
        math(EXPR count "${count} + 1")
        if(count EQUAL batch)
            list(LENGTH units index)
            file(CONFIGURE OUTPUT "${unit_dir}/unit_${index}.cpp" CONTENT "${content}")
            list(APPEND units "${unit_dir}/unit_${index}.cpp")
            set(content "")
            set(count 0)
        endif()
    endforeach()
    if(count GREATER 0)
        list(LENGTH units index)
        file(CONFIGURE OUTPUT "${unit_dir}/unit_${index}.cpp" CONTENT "${content}")
        list(APPEND units "${unit_dir}/unit_${index}.cpp")
    endif()
    if(members)
        set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${units})
    endif()
endfunction()

# zvt_unity_libraries(): every library of the layers compiles as units (ZVT_UNITY_BATCH_SIZE files each).
function(zvt_unity_libraries)
    if(NOT ZVT_UNITY_BATCH_SIZE GREATER 0)
        return()
    endif()
    get_property(libraries GLOBAL PROPERTY ZVT_LAYER_LIBRARIES)
    foreach(library IN LISTS libraries)
        zvt_unity_build(${library} ${ZVT_UNITY_BATCH_SIZE})
    endforeach()
endfunction()

# zvt_link_edition(<target>)
# Links the core station with its edition (the edition's registrations are file-scope objects, run when the
# library loads). Nothing in the core names the edition, so the linker must keep the library even though no
# symbol of it is used.
function(zvt_link_edition target)
    target_link_libraries(${target} PRIVATE App "-Wl,--no-as-needed" Custom "-Wl,--as-needed")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ZvtTestUses.cmake)

# The timer factor f of test <name> as this tree runs it: the sanitizer build stretches it three times, up to 1.
function(zvt_test_timer_scale name f out)
    if(NOT f MATCHES "^0\\.([0-9][0-9]?[0-9]?)$")
        message(FATAL_ERROR "zvt_add_test(${name}): a timer scale is 0.01 to 0.999, not ${f}")
    endif()
    if(ZVT_SANITIZE)
        # In thousandths: 0.05 -> 50 -> 150 -> 0.150.
        string(SUBSTRING "${CMAKE_MATCH_1}00" 0 3 thousandths)
        math(EXPR thousandths "${thousandths} * 3")
        if(thousandths GREATER_EQUAL 1000)
            set(f 1)
        elseif(thousandths LESS 100)
            set(f "0.0${thousandths}")
        else()
            set(f "0.${thousandths}")
        endif()
    endif()
    set(${out} ${f} PARENT_SCOPE)
endfunction()

# zvt_add_test(<name> SOURCES ... [LIBS ...] [LABEL fast|slow] [XVFB] [SCREEN WxH] [TIMEOUT s]
#              [SHORT_TIMER_SCALE f] [OWN_FLAGS] [PARTS n] [USES <plug-in>...])
# A Qt Test executable registered with ctest. Tests run headless unless XVFB asks for a real window. OWN_FLAGS: the
# test sets compile flags of its own that the tests' precompiled header cannot serve (it goes without), and in the
# sanitizer tree it is instrumented like the station.
# SCREEN gives an XVFB test's screen size (ZVT_TEST_SCREEN, tests/support/xvfb-run-test), 1920x1080 without it.
# The station's protocol timers (and the simulated vehicle's heartbeat) run at product length. SHORT_TIMER_SCALE
# offers f (stretched three times in the sanitizer build, up to 1) to the cases that wait for a time-out to fire,
# which take it in a ScopedTimerScale(ScopedTimerScale::shortFactor()) of their own (ZvtTimerScale).
# PARTS runs a long program as n tests (<name>.1 … <name>.n) that share its cases (the rows of its data-driven
# functions and its functions without rows) out between them (tests/support/run-test-part), so that they run side
# by side: each part runs initTestCase, so a case must not depend on the cases before it.
# USES names the edition's plug-ins the test needs besides those of its own plug-in's tests; without one of them
# it is skipped (cmake/ZvtTestUses.cmake).
# The test's files are compiled with the other tests of its folder (cmake/ZvtTestUnits.cmake).
function(zvt_add_test name)
    cmake_parse_arguments(ARG "XVFB;OWN_FLAGS" "LABEL;TIMEOUT;SHORT_TIMER_SCALE;PARTS;SCREEN" "SOURCES;LIBS;USES" ${ARGN})
    zvt_missing_plugins(missing ${ARG_USES})
    if(missing)
        zvt_skipped_test(${name} "${missing}")
        return()
    endif()
    if(NOT ARG_LABEL)
        set(ARG_LABEL fast)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # The station's remote-ID scanners touch no radio of the machine in a test (ZVT_NO_RADIOS).
    set(env_extra ";ZVT_NO_RADIOS=1")
    if(ARG_SCREEN)
        if(NOT ARG_XVFB OR NOT ARG_SCREEN MATCHES "^[1-9][0-9]*x[1-9][0-9]*$")
            message(FATAL_ERROR "zvt_add_test(${name}): SCREEN WxH goes with XVFB, not ${ARG_SCREEN}")
        endif()
        string(APPEND env_extra ";ZVT_TEST_SCREEN=${ARG_SCREEN}")
    endif()
    if(ZVT_SANITIZE)
        # The sanitizers make a test several times slower (ZvtTest::timeScale in the test code).
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
        if(ZVT_SANITIZE_LEAKS)
            # Leaks fail the test too; only system libraries' own allocations are suppressed.
            # Without intercept_tls_get_addr: this sanitizer reads a size and start from the 16 bytes before a
            # library's thread-local block that lies 16 bytes into a page (a layout of old C libraries), which here
            # are the allocator's own header, and the leak check then crashes reading that range. The blocks are
            # heap blocks the thread's own data points to, so the check still scans them.
            string(APPEND env_extra ";ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
                   ";LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
        else()
            # As tools/test sets it, also for a ctest run of its own.
            string(APPEND env_extra ";ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0")
        endif()
    endif()
    # A test function that hangs is stopped by Qt Test before ctest kills the program, so that its output names
    # the function and the stack it hung in.
    math(EXPR function_timeout "(${ARG_TIMEOUT} - 20) * 1000")
    string(APPEND env_extra ";QTEST_FUNCTION_TIMEOUT=${function_timeout}")
    # A hang anywhere else (the start, initTestCase, the exit) is reported with the threads' stacks at nine tenths
    # of the time-out (tests/support/ZvtTestWatchdog.cpp), which leaves the debugger time to print them.
    math(EXPR deadline "${ARG_TIMEOUT} * 9 / 10")
    string(APPEND env_extra ";ZVT_TEST_DEADLINE=${deadline}")
    if(ARG_SHORT_TIMER_SCALE)
        zvt_test_timer_scale(${name} ${ARG_SHORT_TIMER_SCALE} scale)
        string(APPEND env_extra ";ZVT_TEST_SHORT_TIMER_SCALE=${scale}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ZvtTestSupport ZvtTestLogging ${ARG_LIBS})
    if(NOT ARG_OWN_FLAGS)
        zvt_use_test_pch(${name}) # tests/CMakeLists.txt
        # A test's own moc output is included by its source: the target's moc file is most often empty, and
        # loading the header for it cost more than compiling the few that are not.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        zvt_test_record(${name}) # cmake/ZvtTestUnits.cmake
    elseif(ZVT_SANITIZE)
        # It compiles station code of its own: checked as the libraries are.
        target_compile_options(${name} PRIVATE ${ZVT_SANITIZE_COMPILE_OPTION} -fno-omit-frame-pointer)
    endif()
    set(tests ${name})
    set(commands "$<TARGET_FILE:${name}>")
    if(ARG_PARTS)
        set(tests "")
        set(commands "")
        foreach(part RANGE 1 ${ARG_PARTS})
            list(APPEND tests ${name}.${part})
            list(APPEND commands "${CMAKE_SOURCE_DIR}/tests/support/run-test-part ${part} ${ARG_PARTS} $<TARGET_FILE:${name}>")
        endforeach()
    endif()
    foreach(test command IN ZIP_LISTS tests commands)
        if(ZVT_SANITIZE AND ZVT_SANITIZE_LEAKS)
            # A crash of LeakSanitizer's own tracer at the exit, with nothing else wrong, runs the test once more.
            set(command "${CMAKE_SOURCE_DIR}/tests/support/run-leak-checked ${command}")
        endif()
        separate_arguments(command UNIX_COMMAND "${command}")
        # Each test has a home of its own, so that the settings and caches of two tests (two parts of one program,
        # or one test in two build trees at once) are never one file. A window test's keyring home replaces it.
        set(home "${CMAKE_BINARY_DIR}/test-home/${test}")
        file(MAKE_DIRECTORY "${home}")
        set(home_env ";HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config")
        string(APPEND home_env ";XDG_CACHE_HOME=${home}/.cache")
        # GStreamer's registry is the tree's, as it was built before the tests (tests/CMakeLists.txt): a few
        # plug-ins depend on HOME, which would make every test's home scan them again, each time with a helper.
        string(APPEND home_env ";GST_REGISTRY=${ZVT_GST_REGISTRY};GST_REGISTRY_UPDATE=no")
        # The compiled QML and the GL driver's compiled shaders are shared by the tree's tests, as a station's
        # later starts find them: only the first test to load a file or draw with a shader compiles it. Both
        # caches write a file whole before others see it, and check it against its source.
        string(APPEND home_env ";QML_DISK_CACHE_PATH=${CMAKE_BINARY_DIR}/test-caches/qml")
        string(APPEND home_env ";MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/test-caches/shaders")
        if(ARG_XVFB)
            add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/xvfb-run-test ${command})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb${env_extra}${home_env}")
        else()
            add_test(NAME ${test} COMMAND ${command})
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen${env_extra}${home_env}")
        endif()
        # Until ctest has timed a tree's tests (a fresh clone), it starts them by this cost, highest first, so
        # that the long window tests do not come last and leave the cores waiting on one of them.
        if(ARG_XVFB)
            set(cost 20)
        elseif(ARG_LABEL STREQUAL "slow")
            set(cost 5)
        else()
            set(cost 1)
        endif()
        set_tests_properties(${test} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} COST ${cost}
                             FIXTURES_REQUIRED ZvtGStreamerRegistry)
        # A window test draws in software and keeps a core busy: it takes two of the slots the test command runs
        # at once (tools/test), so that the tests that mostly wait can run beside it.
        if(ARG_XVFB)
            set_tests_properties(${test} PROPERTIES PROCESSORS 2)
        endif()
    endforeach()
endfunction()

# zvt_test_build_path(<target> <NAME> <path in the build tree>): NAME in the target's code is the path relative to
# the top of the build tree (ZvtTest::inBuildTree makes it whole). An absolute path would differ from clone to
# clone, and every clone would compile the target's files again instead of taking them from the compiler cache.
function(zvt_test_build_path target name path)
    target_compile_definitions(${target} PRIVATE ${name}="$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
endfunction()

# zvt_add_benchmark(<name> SOURCES ... [LIBS ...] [EDITION])
# A benchmark, run by hand from the normal tree as the README shows; the sanitizer tree does not build it.
# EDITION links the edition as the product does.
function(zvt_add_benchmark name)
    cmake_parse_arguments(ARG "EDITION" "" "SOURCES;LIBS" ${ARGN})
    if(ZVT_SANITIZE)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ZvtTestSupport ${ARG_LIBS})
    if(ARG_EDITION)
        zvt_link_edition(${name})
    endif()
endfunction()

# zvt_cache_moc(): every target's automatic moc runs through tools/moc-cache, so the second tree and a second
# clone take moc's results from the cache as they take the compiler's. Called once the whole tree is declared.
function(zvt_cache_moc)
    # The system's interpreter first: a version manager's shim in PATH would add its own start-up to every moc.
    find_program(ZVT_MOC_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
    get_target_property(moc Qt6::moc IMPORTED_LOCATION)
    set(wrapper "${CMAKE_BINARY_DIR}/zvt-moc")
    file(CONFIGURE OUTPUT "${wrapper}" @ONLY CONTENT [[#!/bin/sh
exec "@ZVT_MOC_PYTHON@" "@CMAKE_SOURCE_DIR@/tools/moc-cache" --moc "@moc@" --source "@CMAKE_SOURCE_DIR@" --build "@CMAKE_BINARY_DIR@" -- "$@"
]])
    file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
            endif()
        endforeach()
    endwhile()
endfunction()

# zvt_warnings_as_errors(): a warning in the project's own code fails the build (GCC's trees, the normal and the
# sanitizer one). Left out: the third-party and generated libraries of libs/, and the files the build generates
# (moc, the QML cache), except the units that only include the project's own files. Called once the whole tree
# is declared.
function(zvt_warnings_as_errors)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    set(third_party_dir "${CMAKE_SOURCE_DIR}/libs")
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" own)
        cmake_path(IS_PREFIX third_party_dir "${dir}" third_party)
        if(NOT own OR third_party)
            continue()
        endif()
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
                continue()
            endif()
            set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
            get_target_property(binary_dir ${target} BINARY_DIR)
            get_target_property(sources ${target} SOURCES)
            set(generated "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
            foreach(source IN LISTS sources)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
                cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" in_build)
                cmake_path(GET path PARENT_PATH parent)
                if(in_build AND path MATCHES "\\.(c|cpp)$" AND NOT parent MATCHES "_units$")
                    list(APPEND generated "${path}")
                endif()
            endforeach()
            set_property(SOURCE ${generated} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
        endforeach()
    endwhile()
endfunction()
