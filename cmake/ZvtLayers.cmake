# The layers of the build, lowest first: zvt_layer(<Layer> <library>:<directory> ...), directories relative to
# the repository root. A library may use the libraries of its own layer and of the layers before it, never one of
# a later layer. zvt_add_library refuses a library missing from this list and a DEPENDS (or a link) on a library
# of a later layer; tools/check-layers refuses an #include of a header of a later layer. A file belongs to the
# library with the longest matching directory.
#
# A new library goes into the layer of its subsystem. When a lower part has to reach a higher one, the higher part
# connects to the lower part's signal or registers a hook with it at start-up; the lower part never includes it.
include_guard(GLOBAL)

# zvt_layer(<Layer> [<library>:<directory> ...])
# Appends a layer above every layer declared before it.
function(zvt_layer layer)
    get_property(index GLOBAL PROPERTY ZVT_LAYER_COUNT)
    if(NOT index)
        set(index 0)
    endif()
    foreach(entry IN LISTS ARGN)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 library)
        set_property(GLOBAL PROPERTY ZVT_LAYER_INDEX_${library} ${index})
        set_property(GLOBAL PROPERTY ZVT_LAYER_NAME_${library} ${layer})
    endforeach()
    math(EXPR index "${index} + 1")
    set_property(GLOBAL PROPERTY ZVT_LAYER_COUNT ${index})
endfunction()

zvt_layer(libs              mavlink:libs/mavlink
                            ulog_cpp:libs/ulog_cpp)
zvt_layer(Utilities         Utilities:src/Utilities)
zvt_layer(FactSystem        FactSystem:src/FactSystem)
zvt_layer(Settings          Settings:src/Settings)
zvt_layer(Comms             Comms:src/Comms)
# Vehicles, their firmware plug-ins and vehicle services call each other.
zvt_layer(Vehicle           Vehicle:src/Vehicle
                            FirmwarePlugin:src/FirmwarePlugin)
zvt_layer(MissionManager    MissionManager:src/MissionManager)
zvt_layer(QmlControls       QmlControls:src/QmlControls)
zvt_layer(Maps              Terrain:src/Terrain
                            Maps:src/Maps
                            Viewer3D:src/Viewer3D)
zvt_layer(Setup             AutoPilotPlugins:src/AutoPilotPlugins)
zvt_layer(Video             Camera:src/Camera
                            Gimbal:src/Gimbal
                            VideoReceiver:src/VideoManager/VideoReceiver
                            GStreamer:src/VideoManager/VideoReceiver/GStreamer
                            QtMultimediaReceiver:src/VideoManager/VideoReceiver/QtMultimedia
                            VideoManager:src/VideoManager)
zvt_layer(GroundDevices     GPS:src/GPS
                            GPSDrivers:src/GPS/Drivers
                            Joystick:src/Joystick
                            PositionManager:src/PositionManager
                            FollowMe:src/FollowMe)
zvt_layer(Tools             ADSB:src/ADSB
                            AnalyzeView:src/AnalyzeView
                            FirmwareUpgrade:src/FirmwareUpgrade)
zvt_layer(App               App:src/App)
zvt_layer(Edition           Custom:custom)

# zvt_layer_of(<library> <index-var> <layer-var>)
# The layer of a project library, or empty variables for anything else (Qt, system packages). An alias counts as
# the library it names.
function(zvt_layer_of library index_var layer_var)
    if(TARGET ${library})
        get_target_property(aliased ${library} ALIASED_TARGET)
        if(aliased)
            set(library ${aliased})
        endif()
    endif()
    get_property(index GLOBAL PROPERTY ZVT_LAYER_INDEX_${library})
    get_property(layer GLOBAL PROPERTY ZVT_LAYER_NAME_${library})
    set(${index_var} "${index}" PARENT_SCOPE)
    set(${layer_var} "${layer}" PARENT_SCOPE)
endfunction()

# zvt_check_layer(<library> [<dependency> ...])
# Stops the configuration when <library> is not in a layer or a dependency is a library of a later layer.
function(zvt_check_layer library)
    zvt_layer_of(${library} index layer)
    if(index STREQUAL "")
        message(FATAL_ERROR "Library ${library} is in no layer: add it to its layer in cmake/ZvtLayers.cmake.")
    endif()
    foreach(dependency IN LISTS ARGN)
        zvt_layer_of(${dependency} dependency_index dependency_layer)
        if(NOT dependency_index STREQUAL "" AND dependency_index GREATER index)
            message(FATAL_ERROR
                "Library ${library} (layer ${layer}) uses ${dependency} (layer ${dependency_layer}), a later layer. "
                "Let ${dependency} connect to a signal of ${library} or register a hook with it instead "
                "(cmake/ZvtLayers.cmake).")
        endif()
    endforeach()
endfunction()

# zvt_check_layer_links()
# Runs zvt_check_layer on what each library made by zvt_add_library links in the end, including direct
# target_link_libraries calls. Called once the top-level directory is processed.
function(zvt_check_layer_links)
    get_property(libraries GLOBAL PROPERTY ZVT_LAYER_LIBRARIES)
    foreach(library IN LISTS libraries)
        get_target_property(links ${library} LINK_LIBRARIES)
        get_target_property(interface_links ${library} INTERFACE_LINK_LIBRARIES)
        set(dependencies)
        foreach(link IN LISTS links interface_links)
            # $<LINK_ONLY:x> names x; other generator expressions and the ::@ directory markers name no library.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "^(\\$<|::@)")
                list(APPEND dependencies ${link})
            endif()
        endforeach()
        zvt_check_layer(${library} ${dependencies})
    endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zvt_check_layer_links)
