# Tests of the SDCardExplorer plug-in (custom/plugins/SDCardExplorer).
# The SD-card explorer's nodes, table model and QML types on trees built by the test.
zvt_add_test(SDCardModelsTest SOURCES SDCardModelsTest.cpp LIBS Custom)
# The SD-card explorer's tree model over MAVLink FTP against the simulated vehicle's card folder.
zvt_add_test(SDCardTreeTest SOURCES SDCardTreeTest.cpp LIBS Custom ZvtVehicleTestSupport LABEL slow)
# The SD card page in the station's window against the simulated ArduPilot vehicle's card folder.
zvt_add_test(SDCardPageTest SOURCES SDCardPageTest.cpp LIBS App ZvtVehicleTestSupport ZvtSimVehicle LABEL slow XVFB
             USES RemoteSettingsManager)
target_include_directories(SDCardPageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(SDCardPageTest)
# The SD-card explorer's tree and table models over a listing of thousands of entries. Not a test: run by hand.
zvt_add_benchmark(sdcard_tree_bench SOURCES SDCardTreeBench.cpp LIBS Custom ZvtVehicleTestSupport Qt6::Test)
