# Tests of the GPSSettingsManager plug-in (custom/plugins/GPSSettingsManager).
# The GPS receiver kinds against the simulated ArduPilot vehicle with either parameter naming.
zvt_add_test(GPSKindsTest SOURCES GPSKindsTest.cpp GPSTestVehicle.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 2)
# The GPS slot configurator with its receiver catalogue against the simulated ArduPilot vehicle with its settings
# file on the card (python3-cbor2).
zvt_add_test(GPSConfiguratorTest SOURCES GPSConfiguratorTest.cpp GPSTestVehicle.h SettingsCardFile.h SimVehicleFixture.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow SHORT_TIMER_SCALE 0.1 PARTS 3)
# The per-vehicle GPS settings (both slots in a chain, the serial-port rule, dual antenna and yaw source) against
# the simulated ArduPilot vehicle with its settings file on the card (python3-cbor2).
zvt_add_test(GPSSettingsTest SOURCES GPSSettingsTest.cpp GPSSettingsFixture.h SimVehicleFixture.h GPSTestVehicle.h
             SettingsCardFile.h LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow PARTS 2)
# The two-receiver CAN GPS store and the CAN node listeners against the simulated ArduPilot vehicle with its
# settings file on the card (python3-cbor2), across the vehicle's reboot.
zvt_add_test(GPSCANStoreTest SOURCES GPSCANStoreTest.cpp GPSSettingsFixture.h SimVehicleFixture.h GPSTestVehicle.h
             SettingsCardFile.h LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow SHORT_TIMER_SCALE 0.1 PARTS 2)
# The Position page and its summary in the station's window with the simulated ArduPilot vehicle on the older
# parameter names, its settings file on the card (python3-cbor2); a vehicle of its own per case. The reboot case
# runs its timers at 0.2 until the vehicle has gone for its reboot (the reconnect attempt); the rest at product
# length.
zvt_add_test(GPSPositionPageTest SOURCES GPSPositionPageTest.cpp GPSTestVehicle.h SettingsCardFile.h
             LIBS App ZvtVehicleTestSupport ZvtSimVehicle LABEL slow XVFB SHORT_TIMER_SCALE 0.2 PARTS 2)
target_include_directories(GPSPositionPageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(GPSPositionPageTest)
