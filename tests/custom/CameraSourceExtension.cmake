# Tests of the CameraSourceExtension plug-in (custom/plugins/CameraSourceExtension).
# The camera source switch and its per-vehicle extension against the simulated vehicle's command policies.
zvt_add_test(CameraSourceTest SOURCES CameraSourceTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow SHORT_TIMER_SCALE 0.1)
