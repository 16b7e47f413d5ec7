# Tests of the QZXingManager plug-in (custom/plugins/QZXingManager).
# The QR decoder over codes written by qrencode and ZXingWriter, the video-frame filter, a captured QML item.
zvt_add_test(QZXingTest SOURCES QZXingTest.cpp LIBS Custom ZvtSettingsTestSupport LABEL slow XVFB)
# QR decodes per second of a 1920x1080 frame through the video-frame filter. Not a test: run by hand.
zvt_add_benchmark(qr_filter_bench SOURCES QrFilterBench.cpp LIBS Custom)
if(TARGET qr_filter_bench)
    target_link_libraries(qr_filter_bench PRIVATE ZXing::ZXing)
endif()
