# Tests of the RemoteIDSettingsHelper plug-in (custom/plugins/RemoteIDSettingsHelper).
# The own vehicle's remote-ID set-up in the assembled station's window, against the simulated ArduPilot vehicle.
zvt_add_test(RemoteIdVehicleTest SOURCES RemoteIdVehicleTest.cpp LIBS App ZvtVehicleTestSupport ZvtSimVehicle
             LABEL slow XVFB SHORT_TIMER_SCALE 0.3)
target_include_directories(RemoteIdVehicleTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(RemoteIdVehicleTest)
