# Tests of the DroneCan plug-in (custom/plugins/DroneCan).
# DroneCAN: the transport and the codecs (CRC vectors from python3-crcmod), the node and parameter objects, and
# mutated frame sequences through the transport.
zvt_add_test(DroneCanTransportTest SOURCES DroneCanTransportTest.cpp DroneCanTestFrames.h LIBS Custom)
zvt_add_test(DroneCanCodecTest SOURCES DroneCanCodecTest.cpp DroneCanTestFrames.h LIBS Custom)
zvt_add_test(DroneCanObjectsTest SOURCES DroneCanObjectsTest.cpp LIBS Custom)
zvt_add_test(DroneCanBadInputTest SOURCES DroneCanBadInputTest.cpp DroneCanTestFrames.h LIBS Custom)
# The DroneCAN bus manager and the remote-ID module monitor against the simulated vehicle's DroneCAN bus.
zvt_add_test(DroneCANManagerTest SOURCES DroneCANManagerTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow
             SHORT_TIMER_SCALE 0.1)
zvt_add_test(DroneCANMonitorTest SOURCES DroneCANMonitorTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow
             SHORT_TIMER_SCALE 0.1)
# The DroneCAN setup page in the station's window, with the monitor feeding the remote-ID manager.
zvt_add_test(DroneCanPageTest SOURCES DroneCanPageTest.cpp LIBS App ZvtVehicleTestSupport LABEL slow XVFB
             SHORT_TIMER_SCALE 0.2)
target_include_directories(DroneCanPageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(DroneCanPageTest)
# The DroneCAN transport over a long mixed frame sequence. Not a test: run by hand.
zvt_add_benchmark(dronecan_bench SOURCES DroneCanBench.cpp DroneCanTestFrames.h LIBS Custom)
