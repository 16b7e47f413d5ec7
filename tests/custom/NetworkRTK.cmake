# Tests of the NetworkRTK plug-in (custom/plugins/NetworkRTK).
# The NTRIP stream connection against a scripted caster and against str2str (rtklib).
zvt_add_test(NtripConnectTest SOURCES NtripConnectTest.cpp NtripTestCaster.h RtcmTestFrames.h
             LIBS Custom ZvtTestSupport ZvtTimerScaleTestSupport Qt6::Network SHORT_TIMER_SCALE 0.05)
# The NTRIP settings with the password in the secret store's file, and again in a keyring of its own.
zvt_add_test(NTRIPSettingsTest SOURCES NTRIPSettingsTest.cpp LIBS Custom ZvtSettingsTestSupport)
add_test(NAME NTRIPSettingsKeyringTest
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-secret-service $<TARGET_FILE:NTRIPSettingsTest>)
set_tests_properties(NTRIPSettingsKeyringTest PROPERTIES
    LABELS slow TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVT_TEST_SECRET_SERVICE=running")
# The NTRIP controller and source table against str2str and a scripted caster, with in-process vehicles; gpsdecode
# and CartConvert as references for the reference-station position.
zvt_add_test(NTRIPTest SOURCES NTRIPTest.cpp NtripTestCaster.h RtcmTestFrames.h
             LIBS Custom ZvtVehicleTestSupport Qt6::Network SHORT_TIMER_SCALE 0.05)
# The edition's GPS indicator and panel in the station's window: with the network RTK plug-in against str2str as
# caster, and without the plug-in.
zvt_add_test(GPSIndicatorPageTest SOURCES GPSIndicatorPageTest.cpp LIBS App ZvtVehicleTestSupport Qt6::Network
             LABEL slow XVFB)
target_include_directories(GPSIndicatorPageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(GPSIndicatorPageTest)
zvt_add_test(GPSIndicatorPageNoRtkTest SOURCES GPSIndicatorPageNoRtkTest.cpp LIBS App ZvtVehicleTestSupport
             LABEL slow XVFB)
target_include_directories(GPSIndicatorPageNoRtkTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(GPSIndicatorPageNoRtkTest)
# Frame extraction and forwarding over a long RTCM stream. Not a test: run by hand.
zvt_add_benchmark(ntrip_frame_bench SOURCES NtripFrameBench.cpp NtripTestCaster.h RtcmTestFrames.h
                  LIBS Custom ZvtVehicleTestSupport Qt6::Network)
