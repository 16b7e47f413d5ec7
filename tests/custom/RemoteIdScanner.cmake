# Tests of the RemoteIdScanner plug-in (custom/plugins/RemoteIdScanner).
# Remote ID: the received message formats from built frames, with random and truncated frames.
zvt_add_test(RemoteIdMessagesTest SOURCES RemoteIdMessagesTest.cpp RemoteIdTestFrames.h LIBS Custom)
# The remote-ID scanners fed by the test (and their platform layers on a machine without a radio); the nl80211
# scan results are built with libnl.
zvt_add_test(RemoteIdScannersTest SOURCES RemoteIdScannersTest.cpp RemoteIdTestFrames.h
             LIBS Custom ZvtVehicleTestSupport PkgConfig::LIBNL)
# The registry of received aircraft, with a vehicle on a real link for the proximity alarm.
zvt_add_test(RemoteIdRegistryTest SOURCES RemoteIdRegistryTest.cpp RemoteIdTestFrames.h LIBS Custom ZvtVehicleTestSupport
             LABEL slow)
# The remote-ID scanner plug-in and its settings, with the simulated vehicle's remote-ID module on DroneCAN.
zvt_add_test(RemoteIdScannerPluginTest SOURCES RemoteIdScannerPluginTest.cpp RemoteIdTestFrames.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow)
# Decoding and merging a long stream of remote-ID frames from many aircraft. Not a test: run by hand.
zvt_add_benchmark(rid_registry_bench SOURCES RemoteIdRegistryBench.cpp RemoteIdTestFrames.h LIBS Custom ZvtVehicleTestSupport)
# The remote-ID scanner screens and map layer in the assembled station's window, with broadcasts fed through the
# registry.
zvt_add_test(RemoteIdScreensTest SOURCES RemoteIdScreensTest.cpp RemoteIdTestFrames.h LIBS App LABEL slow XVFB)
target_include_directories(RemoteIdScreensTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(RemoteIdScreensTest)
