# Tests of the About plug-in (custom/plugins/About).
# The update check against a local HTTP server, the feedback mail and the video forwarder's connection test.
zvt_add_test(MrvUpdateCheckTest SOURCES MrvUpdateCheckTest.cpp LIBS Custom ZvtSettingsTestSupport ZvtTimerScaleTestSupport
             Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.1
             USES VideoForwarder)
