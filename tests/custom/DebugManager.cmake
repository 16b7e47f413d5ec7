# Tests of the DebugManager plug-in (custom/plugins/DebugManager).
# Crash handling from outside, with a small child program that crashes or exits.
add_executable(mrv_crash_child CrashChild.cpp)
target_link_libraries(mrv_crash_child PRIVATE Custom)
zvt_add_test(CrashMonitorTest SOURCES CrashMonitorTest.cpp LIBS Custom LABEL slow)
zvt_test_build_path(CrashMonitorTest MRV_CRASH_CHILD $<TARGET_FILE:mrv_crash_child>)
add_dependencies(CrashMonitorTest mrv_crash_child)
