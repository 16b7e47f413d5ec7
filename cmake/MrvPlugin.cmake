# The edition's plug-ins. Each custom/plugins/<Name>/ is one plug-in whose CMakeLists.txt calls mrv_add_plugin
# once; custom/CMakeLists.txt adds the folders and then calls mrv_finish_plugins. The plug-ins build into the
# edition's one library, Custom, so the compiler units and the link stay those of one library.
#
# A plug-in names the other plug-ins whose headers it includes (USES). tools/check-layers refuses an include of
# another plug-in's header that its plug-in does not declare, and the build runs that check before it compiles the
# edition.
include_guard(GLOBAL)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# mrv_add_plugin(<Name> ORDER <n> [CLASS <class>] [SINGLETON] [SWITCH ON|OFF]
#                SOURCES <file>... [QML <file>...] [RESOURCES <file>...] [INCLUDES <dir>...]
#                [LIBS <library>...] [PRIVATE_LIBS <library>...] [USES <plug-in>...])
# <Name> is the plug-in's folder. The factory's table is written from these declarations (mrv_finish_plugins):
#   ORDER          the plug-in's place in the factory's order of creation (1, 2, ...; each place once).
#   CLASS          its class (default <Name>), declared in <class>.h and made with no parent; with SINGLETON
#                  taken from <class>::instance(), made as the edition's core plug-in is (others reach it from
#                  the start on) and registered in its turn.
#   SWITCH         its build switch's default: the cache option MRV_PLUGIN_<Name> switches it on or off.
# Paths are relative to the folder:
#   SOURCES        its C++ files (headers too, for moc).
#   QML RESOURCES  its QML and JavaScript files, and its images, sounds and other files, as
#                  ":/Plugins/<Name>/<path in the folder>" (mrv_plugin_resources for another prefix).
#   INCLUDES       include directories besides src/ (which is always one, for every user of the edition).
#   LIBS           the core libraries and packages it uses; PRIVATE_LIBS those its users do not see.
#   USES           the other plug-ins it uses: whose headers it includes, whose QML it imports or whose
#                  resources (":/Plugins/<Other>/...") it names.
function(mrv_add_plugin name)
    cmake_parse_arguments(ARG "SINGLETON" "ORDER;CLASS;SWITCH" "SOURCES;QML;RESOURCES;INCLUDES;LIBS;PRIVATE_LIBS;USES"
                          ${ARGN})
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    if(NOT folder STREQUAL name)
        message(FATAL_ERROR "mrv_add_plugin(${name}) is called from custom/plugins/${folder}: a plug-in is named "
                            "after its folder.")
    endif()
    get_property(plugins GLOBAL PROPERTY MRV_PLUGINS)
    if(name IN_LIST plugins)
        message(FATAL_ERROR "Plug-in ${name} is declared twice.")
    endif()
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "mrv_add_plugin(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_ORDER MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "mrv_add_plugin(${name}) needs ORDER <n>, its place in the factory's order "
                            "(custom/plugins/${name}/CMakeLists.txt).")
    endif()
    if(NOT ARG_CLASS)
        set(ARG_CLASS ${name})
    endif()
    set(create "new ${ARG_CLASS}(nullptr)")
    set(early false)
    if(ARG_SINGLETON)
        set(create "${ARG_CLASS}::instance()")
        set(early true)
    endif()
    if(NOT DEFINED ARG_SWITCH)
        set(ARG_SWITCH ON)
    endif()
    option(MRV_PLUGIN_${name} "Build switch of the edition's plug-in ${name}" ${ARG_SWITCH})
    set_property(GLOBAL APPEND PROPERTY MRV_PLUGINS ${name})
    set_property(GLOBAL PROPERTY MRV_PLUGIN_ORDER_${name} ${ARG_ORDER})
    set_property(GLOBAL PROPERTY MRV_PLUGIN_CLASS_${name} ${ARG_CLASS})
    set_property(GLOBAL PROPERTY MRV_PLUGIN_CREATE_${name} "${create}")
    set_property(GLOBAL PROPERTY MRV_PLUGIN_EARLY_${name} ${early})
    set_property(GLOBAL PROPERTY MRV_PLUGIN_USES_${name} ${ARG_USES})
    set_property(GLOBAL PROPERTY MRV_PLUGIN_DIR_${name} ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM ARG_INCLUDES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set_property(GLOBAL PROPERTY MRV_PLUGIN_INCLUDES_${name} ${ARG_INCLUDES})

    set(sources ${ARG_SOURCES})
    list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/$]")
    target_sources(Custom PRIVATE ${sources})
    set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_SOURCES ${sources} ${CMAKE_CURRENT_LIST_FILE})
    if(ARG_LIBS)
        target_link_libraries(Custom PUBLIC ${ARG_LIBS})
    endif()
    if(ARG_PRIVATE_LIBS)
        target_link_libraries(Custom PRIVATE ${ARG_PRIVATE_LIBS})
    endif()
    # The plug-ins' check reads its QML and JavaScript too.
    set(qml ${ARG_QML})
    list(TRANSFORM qml PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/$]")
    set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_SOURCES ${qml})
    if(ARG_QML OR ARG_RESOURCES)
        string(TOLOWER "mrv_plugin_${name}" resource)
        string(MAKE_C_IDENTIFIER "${resource}" resource)
        _mrv_record_resource(${resource} "/Plugins/${name}" "${CMAKE_CURRENT_SOURCE_DIR}" ${ARG_QML} ${ARG_RESOURCES})
    endif()
endfunction()

# mrv_plugin_resources(<Name> PREFIX <prefix> BASE <dir> FILES <file>...)
# More files of the plug-in, as "<prefix>/<path below BASE>".
function(mrv_plugin_resources name)
    cmake_parse_arguments(ARG "" "PREFIX;BASE" "FILES" ${ARGN})
    if(NOT ARG_PREFIX OR NOT ARG_BASE OR NOT ARG_FILES)
        message(FATAL_ERROR "mrv_plugin_resources(${name}) needs PREFIX, BASE and FILES.")
    endif()
    string(TOLOWER "mrv_plugin_${name}_${ARG_BASE}" resource)
    string(MAKE_C_IDENTIFIER "${resource}" resource)
    _mrv_record_resource(${resource} "${ARG_PREFIX}" "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_BASE}" ${ARG_FILES})
endfunction()

# The resources are compiled where the library is declared: a generated file's rule belongs to its directory.
function(_mrv_record_resource resource prefix base)
    set(files ${ARGN})
    list(TRANSFORM files PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
    set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_RESOURCES ${resource})
    set_property(GLOBAL PROPERTY MRV_RESOURCE_PREFIX_${resource} "${prefix}")
    set_property(GLOBAL PROPERTY MRV_RESOURCE_BASE_${resource} "${base}")
    set_property(GLOBAL PROPERTY MRV_RESOURCE_FILES_${resource} ${files})
endfunction()

# mrv_finish_plugins(): called by custom/CMakeLists.txt once every plug-in folder is added. Checks what the
# plug-ins declare of each other, gives the library their include directories (each plug-in's src/ in the order
# of the folders, then the others) and their resources, and runs the include check of the plug-ins before the
# library compiles.
function(mrv_finish_plugins)
    get_property(plugins GLOBAL PROPERTY MRV_PLUGINS)
    set(includes "")
    set(extra_includes "")
    foreach(plugin IN LISTS plugins)
        get_property(uses GLOBAL PROPERTY MRV_PLUGIN_USES_${plugin})
        foreach(used IN LISTS uses)
            if(used STREQUAL plugin OR NOT used IN_LIST plugins)
                message(FATAL_ERROR "Plug-in ${plugin} uses ${used}, which is not another plug-in of the edition "
                                    "(custom/plugins/${plugin}/CMakeLists.txt).")
            endif()
        endforeach()
        get_property(dir GLOBAL PROPERTY MRV_PLUGIN_DIR_${plugin})
        get_property(more GLOBAL PROPERTY MRV_PLUGIN_INCLUDES_${plugin})
        list(APPEND includes "${dir}/src")
        list(APPEND extra_includes ${more})
    endforeach()
    target_include_directories(Custom PUBLIC ${includes} ${extra_includes})
    _mrv_check_uses_cycles()
    _mrv_write_factory_table()

    get_property(resources GLOBAL PROPERTY MRV_PLUGIN_RESOURCES)
    foreach(resource IN LISTS resources)
        get_property(prefix GLOBAL PROPERTY MRV_RESOURCE_PREFIX_${resource})
        get_property(base GLOBAL PROPERTY MRV_RESOURCE_BASE_${resource})
        get_property(files GLOBAL PROPERTY MRV_RESOURCE_FILES_${resource})
        zvt_add_resources(Custom "${resource}" PREFIX "${prefix}" BASE "${base}" FILES ${files})
    endforeach()

    get_property(checked GLOBAL PROPERTY MRV_PLUGIN_SOURCES)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/mrv_plugin_includes.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/check-layers" --root "${CMAKE_SOURCE_DIR}" --plugins
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${checked} "${CMAKE_SOURCE_DIR}/tools/check-layers"
        COMMENT "Checking the plug-ins' includes"
        VERBATIM)
    add_custom_target(mrv_plugin_includes DEPENDS "${stamp}")
    add_dependencies(Custom mrv_plugin_includes)
endfunction()

# A cycle of declared uses is refused: the plug-ins of a cycle could not be added or removed one at a time.
function(_mrv_check_uses_cycles)
    get_property(plugins GLOBAL PROPERTY MRV_PLUGINS)
    foreach(start IN LISTS plugins)
        # Depth-first from each plug-in, with the path that led to each plug-in met.
        set(stack ${start})
        set(path_${start} ${start})
        set(seen "")
        while(stack)
            list(POP_BACK stack current)
            if(current IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${current})
            get_property(uses GLOBAL PROPERTY MRV_PLUGIN_USES_${current})
            foreach(used IN LISTS uses)
                if(used STREQUAL start)
                    string(REPLACE ";" " -> " cycle "${path_${current}};${start}")
                    message(FATAL_ERROR "The plug-ins' USES make a cycle: ${cycle}. A plug-in may use another only "
                                        "when that one does not use it back, directly or through others.")
                endif()
                if(NOT used IN_LIST seen)
                    set(path_${used} ${path_${current}} ${used})
                    list(APPEND stack ${used})
                endif()
            endforeach()
        endwhile()
    endforeach()
endfunction()

# The factory's table, two files that custom/src/PluginsFactory.cpp includes: each plug-in's header, and a row of
# its name, build switch and maker in the declared order. Rewritten only when they change. The switched-on plug-ins
# in that order are the global property MRV_PLUGIN_TABLE.
function(_mrv_write_factory_table)
    get_property(plugins GLOBAL PROPERTY MRV_PLUGINS)
    set(keyed "")
    foreach(plugin IN LISTS plugins)
        get_property(order GLOBAL PROPERTY MRV_PLUGIN_ORDER_${plugin})
        foreach(other IN LISTS plugins)
            get_property(other_order GLOBAL PROPERTY MRV_PLUGIN_ORDER_${other})
            if(NOT other STREQUAL plugin AND other_order EQUAL order)
                message(FATAL_ERROR "Plug-ins ${plugin} and ${other} both declare ORDER ${order}; each place in the "
                                    "factory's order is one plug-in's.")
            endif()
        endforeach()
        string(LENGTH "${order}" digits)
        math(EXPR padding "8 - ${digits}")
        string(REPEAT "0" ${padding} pad)
        list(APPEND keyed "${pad}${order}:${plugin}")
    endforeach()
    list(SORT keyed)
    set(headers "")
    set(rows "")
    foreach(entry IN LISTS keyed)
        string(REGEX REPLACE "^[0-9]+:" "" plugin "${entry}")
        get_property(class GLOBAL PROPERTY MRV_PLUGIN_CLASS_${plugin})
        get_property(create GLOBAL PROPERTY MRV_PLUGIN_CREATE_${plugin})
        get_property(early GLOBAL PROPERTY MRV_PLUGIN_EARLY_${plugin})
        set(enabled 0)
        if(MRV_PLUGIN_${plugin})
            set(enabled 1)
        endif()
        if(MRV_PLUGIN_${plugin})
            set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_TABLE ${plugin})
        endif()
        string(APPEND headers "#include \"${class}.h\"\n")
        string(APPEND rows "    {\"${plugin}\", ${enabled}, ${early}, []() -> PluginsBase * { return ${create}; }},\n")
    endforeach()
    set(note "// Written by the build from each plug-in's mrv_add_plugin call.\n")
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/MrvPluginHeaders.inc" CONTENT "${note}${headers}" @ONLY)
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/MrvPluginRows.inc" CONTENT "${note}${rows}" @ONLY)
    target_include_directories(Custom PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
