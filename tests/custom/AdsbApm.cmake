# Tests of the AdsbApm plug-in (custom/plugins/AdsbApm).
# The ADS-B message rate against simulated ArduPilot and PX4 vehicles with their command policies.
zvt_add_test(AdsbApmTest SOURCES AdsbApmTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow SHORT_TIMER_SCALE 0.05)
