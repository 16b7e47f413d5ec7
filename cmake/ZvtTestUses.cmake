# A test that needs plug-ins of the edition names them (USES of zvt_add_test). In a build without one of them the
# test's program is a stand-in that says which are missing, and ctest counts the test as skipped.

# zvt_missing_plugins(<out> <plug-in>...): the named plug-ins that are not in the build or switched off.
function(zvt_missing_plugins out)
    get_property(plugins GLOBAL PROPERTY MRV_PLUGINS)
    set(missing "")
    foreach(plugin IN LISTS ARGN)
        if(NOT plugin IN_LIST plugins OR NOT MRV_PLUGIN_${plugin})
            list(APPEND missing ${plugin})
        endif()
    endforeach()
    set(${out} ${missing} PARENT_SCOPE)
endfunction()

# zvt_skipped_test(<name> <missing plug-ins>): the stand-in program and its test.
function(zvt_skipped_test name missing)
    string(REPLACE ";" ", " names "${missing}")
    set(text "SKIPPED: ${name} needs the plug-in(s) ${names}, which this build does not have")
    message(STATUS "${text}")
    set(main "${CMAKE_CURRENT_BINARY_DIR}/${name}_skipped.cpp")
    file(CONFIGURE OUTPUT "${main}" CONTENT "#include <cstdio>\nint main() { std::puts(\"${text}\"); return 0; }\n")
    add_executable(${name} "${main}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: [^ ]+ needs the plug-in" LABELS fast)
endfunction()
