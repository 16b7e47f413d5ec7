# Tests of the MavlinkForwarding plug-in (custom/plugins/MavlinkForwarding).
# MAVLink forwarding between three simulated vehicles on their own UDP links.
zvt_add_test(MavlinkForwardingTest SOURCES MavlinkForwardingTest.cpp LIBS Custom ZvtVehicleTestSupport
             LABEL slow TIMER_SCALE 0.1)
