# Tests of the FlightControllerManager plug-in (custom/plugins/FlightControllerManager).
# The flight-controller facts against simulated ArduPilot and PX4 vehicles: version requests, the board table, the
# simulation rules.
zvt_add_test(FlightControllerTest SOURCES FlightControllerTest.cpp LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle
             LABEL slow SHORT_TIMER_SCALE 0.1)
