# Tests of the SITL plug-in (custom/plugins/SITL).
# Simulators: the manager's tables, id checks and saved list; the download of a simulator set from a local HTTPS
# server of a test CA; the connections with a fake simulator program built here (it records its command line,
# listens on its base port and sends heartbeats); and the simulator pages in the station's window.
add_executable(mrv_fake_sitl FakeSitl.cpp)
target_link_libraries(mrv_fake_sitl PRIVATE Qt6::Core Qt6::Network)
zvt_add_test(SITLManagerTest SOURCES SITLManagerTest.cpp SITLTestSupport.h LIBS Custom ZvtVehicleTestSupport)
zvt_add_test(SITLDownloadTest SOURCES SITLDownloadTest.cpp SITLTestSupport.h
             LIBS Custom ZvtVehicleTestSupport Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.1)
zvt_add_test(SITLConnectionTest SOURCES SITLConnectionTest.cpp SITLTestSupport.h
             LIBS Custom ZvtVehicleTestSupport Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 2)
zvt_test_build_path(SITLConnectionTest MRV_FAKE_SITL $<TARGET_FILE:mrv_fake_sitl>)
add_dependencies(SITLConnectionTest mrv_fake_sitl)
zvt_add_test(SITLPagesTest SOURCES SITLPagesTest.cpp SITLTestSupport.h LIBS App ZvtVehicleTestSupport LABEL slow XVFB)
target_include_directories(SITLPagesTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_test_build_path(SITLPagesTest MRV_FAKE_SITL $<TARGET_FILE:mrv_fake_sitl>)
add_dependencies(SITLPagesTest mrv_fake_sitl)
zvt_link_edition(SITLPagesTest)
# The simulators' fixed base ports (12770 and on): these programs never run side by side.
set_tests_properties(SITLConnectionTest.1 SITLConnectionTest.2 SITLPagesTest PROPERTIES RESOURCE_LOCK mrv_sitl_ports)
