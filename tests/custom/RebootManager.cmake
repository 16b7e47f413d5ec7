# Tests of the RebootManager plug-in (custom/plugins/RebootManager).
# The reboot manager against the simulated vehicle: acknowledgement, link loss and return, time limit.
zvt_add_test(RebootManagerTest SOURCES RebootManagerTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow
             SHORT_TIMER_SCALE 0.2)
# The reboot prompt and the SD card's banner in the assembled station's main window, with the simulated ArduPilot
# vehicle. The protocol timers keep their product lengths: shortened, the link's heartbeat watch and the card's
# transfers give up on a busy machine while the vehicle still answers.
zvt_add_test(MrvVehicleScreensTest SOURCES MrvVehicleScreensTest.cpp LIBS App ZvtVehicleTestSupport ZvtSimVehicle Qt6::Network LABEL slow XVFB
             USES RemoteSettingsManager)
target_include_directories(MrvVehicleScreensTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(MrvVehicleScreensTest)
