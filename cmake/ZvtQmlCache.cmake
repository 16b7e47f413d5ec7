# The station's QML and JavaScript compiled ahead of time into the library whose resources hold them, as the byte
# code the engine's disk cache would make of them (qmlcachegen --only-bytecode). The engine takes a compiled unit of
# a qrc file from the library's cache loader and compiles nothing at start; what is not compiled here (the tests'
# own QML, a file loaded from disk) still goes through the disk cache. An edited file is compiled again by the build,
# and its library linked again with the new unit.
include_guard(GLOBAL)

set(ZVT_QML_CACHE_BATCH_SIZE 16 CACHE STRING "Compiled QML files of a library built as one unit")

# zvt_add_resources(<target> <name> PREFIX <prefix> [BASE <dir>] FILES <file>...)
# The files under PREFIX by their paths below BASE, as qt_add_resources gives them, with the .qml, .js and .mjs files
# among FILES compiled ahead of time. Every call for a target goes into one resource file of the target's, compiled
# once (_zvt_write_resources): each resource tree a process registers is searched on every lookup of a file in the
# resources, and the library had one for each call.
function(zvt_add_resources target name)
    cmake_parse_arguments(ARG "" "PREFIX;BASE" "FILES" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_FILES)
        message(FATAL_ERROR "zvt_add_resources(${target} ${name}): PREFIX, BASE and FILES only, not ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(ARG_BASE)
        cmake_path(ABSOLUTE_PATH ARG_BASE BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE base)
    else()
        set(base "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    _zvt_collect_resources(${target} "${ARG_PREFIX}" "${base}" ${ARG_FILES})
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/qmlcache/${name}")
    set(compiled "")
    set(paths "")
    foreach(file IN LISTS ARG_FILES)
        if(NOT file MATCHES "\\.(qml|js|mjs)$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE source)
        file(RELATIVE_PATH relative "${base}" "${source}")
        # The path of the file in the resources, as qt_add_resources gives it.
        set(path "${ARG_PREFIX}/${relative}")
        string(REGEX REPLACE "/+" "/" path "${path}")
        string(REGEX REPLACE "[.]" "_" output "${relative}")
        set(output "${out_dir}/${output}.cpp")
        add_custom_command(OUTPUT "${output}"
            COMMAND Qt6::qmlcachegen --bare --only-bytecode --resource-path "${path}" -o "${output}" "${source}"
            DEPENDS Qt6::qmlcachegen "${source}"
            COMMENT "Compiling the QML of ${path}"
            VERBATIM)
        list(APPEND compiled "${output}")
        list(APPEND paths "${path}")
    endforeach()
    if(NOT compiled)
        return()
    endif()
    get_target_property(target_dir ${target} SOURCE_DIR)
    if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        message(FATAL_ERROR "zvt_add_resources(${target} ${name}): QML is compiled in the directory of its library")
    endif()

    # The compiled files build a few to a unit; the unit includes them by paths relative to itself, so that a clone
    # in another folder compiles the same text.
    set(count 0)
    set(index 0)
    set(content "")
    set(members "")
    foreach(output IN LISTS compiled)
        file(RELATIVE_PATH relative "${out_dir}" "${output}")
        string(APPEND content "#include \"${relative}\"\n")
        list(APPEND members "${output}")
        math(EXPR count "${count} + 1")
        list(LENGTH compiled total)
        math(EXPR seen "${index} * ${ZVT_QML_CACHE_BATCH_SIZE} + ${count}")
        if(count EQUAL ZVT_QML_CACHE_BATCH_SIZE OR seen EQUAL total)
            set(unit "${out_dir}/unit_${index}.cpp")
            file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}")
            set_source_files_properties("${unit}" PROPERTIES OBJECT_DEPENDS "${members}" SKIP_AUTOGEN ON)
            target_sources(${target} PRIVATE "${unit}")
            math(EXPR index "${index} + 1")
            set(count 0)
            set(content "")
            set(members "")
        endif()
    endforeach()

    set_property(TARGET ${target} APPEND PROPERTY ZVT_QML_CACHE_PATHS ${paths})
    get_target_property(has_loader ${target} ZVT_QML_CACHE_LOADER)
    if(has_loader)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY ZVT_QML_CACHE_LOADER ON)
    # One loader a library: it hands the engine the compiled unit of each of the library's files. Its list is
    # written when the build is generated, so it holds the files of every call for the library.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(list "${binary_dir}/qmlcache/${target}_qml_loader_file_list.rsp")
    set(loader "${binary_dir}/qmlcache/${target}_qmlcache_loader.cpp")
    file(GENERATE OUTPUT "${list}" CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},ZVT_QML_CACHE_PATHS>,\n>\n")
    add_custom_command(OUTPUT "${loader}"
        COMMAND Qt6::qmlcachegen --resource-name "qmlcache_${target}" -o "${loader}" "@${list}"
        DEPENDS Qt6::qmlcachegen "${list}"
        COMMENT "Writing the compiled QML loader of ${target}"
        VERBATIM)
    set_source_files_properties("${loader}" PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE "${loader}")
    target_link_libraries(${target} PRIVATE Qt6::Qml)
endfunction()

# Notes the files of one zvt_add_resources call as a section of the target's resource file; the first call for a
# target has that file written once the whole tree is read (a library may take resources from more than one
# directory).
function(_zvt_collect_resources target prefix base)
    set(section "  <qresource prefix=\"${prefix}\">\n")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE source)
        file(RELATIVE_PATH alias "${base}" "${source}")
        string(APPEND section "    <file alias=\"${alias}\">${source}</file>\n")
    endforeach()
    string(APPEND section "  </qresource>\n")
    set_property(TARGET ${target} APPEND_STRING PROPERTY ZVT_RESOURCE_SECTIONS "${section}")
    get_target_property(scheduled ${target} ZVT_RESOURCE_FILE)
    if(NOT scheduled)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_property(TARGET ${target} PROPERTY ZVT_RESOURCE_FILE "${binary_dir}/${target}_resources.qrc")
        # A deferred call's arguments are read when it runs: the name goes in as text.
        cmake_language(EVAL CODE
            "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _zvt_write_resources [[${target}]])")
    endif()
endfunction()

# Writes the target's resource file and hands it to the resource compiler (AUTORCC).
function(_zvt_write_resources target)
    get_target_property(sections ${target} ZVT_RESOURCE_SECTIONS)
    get_target_property(qrc ${target} ZVT_RESOURCE_FILE)
    file(CONFIGURE OUTPUT "${qrc}" CONTENT "<RCC>\n${sections}</RCC>\n")
    target_sources(${target} PRIVATE "${qrc}")
endfunction()
