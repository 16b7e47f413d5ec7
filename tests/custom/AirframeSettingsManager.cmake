# Tests of the AirframeSettingsManager plug-in (custom/plugins/AirframeSettingsManager).
# The Frame page's controller with its frame classes and tilt-servo rows, and the Frame component, on the simulated
# ArduPilot vehicles.
zvt_add_test(AirframeControllerTest SOURCES AirframeControllerTest.cpp SimVehicleFixture.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow
             USES FlightControllerManager)
# The Frame page's frame parameter files against a local server in place of the repository's contents service and
# download host.
zvt_add_test(AirframeParamFilesTest SOURCES AirframeParamFilesTest.cpp LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle
             Qt6::Network LABEL slow)
# The per-vehicle airframe settings against the simulated ArduPilot vehicle's card (python3-cbor2), its clock and
# its reboots.
zvt_add_test(AirframeSettingsTest SOURCES AirframeSettingsTest.cpp SettingsCardFile.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 2)
# The Frame pages in the station's window, with the simulated ArduPilot copter and tilt-rotor QuadPlane.
zvt_add_test(AirframePageTest SOURCES AirframePageTest.cpp LIBS App ZvtVehicleTestSupport ZvtSimVehicle LABEL slow XVFB
             SHORT_TIMER_SCALE 0.2 PARTS 4)
target_include_directories(AirframePageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(AirframePageTest)
