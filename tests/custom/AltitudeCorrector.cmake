# Tests of the AltitudeCorrector plug-in (custom/plugins/AltitudeCorrector).
# The mission altitude corrector on offline plans with terrain heights given to their flight-path segments.
zvt_add_test(AltitudeCorrectorTest SOURCES AltitudeCorrectorTest.cpp LIBS Custom ZvtVehicleTestSupport SHORT_TIMER_SCALE 0.05)
