# Tests of the MavlinkForwarding plug-in (custom/plugins/MavlinkForwarding).
# MAVLink forwarding between three simulated vehicles on their own UDP links, and the no-fly-zone gate of relayed
# commands (zone files written by ogr2ogr).
zvt_add_test(MavlinkForwardingTest SOURCES MavlinkForwardingTest.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtVehicleTestSupport
             LABEL slow USES NoFlyZoneManager)
