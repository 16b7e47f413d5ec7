# Tests of the NoFlyZoneManager plug-in (custom/plugins/NoFlyZoneManager).
# No-fly zones: the settings in the settings file, the rudder backup's reading and the banner's rules.
zvt_add_test(NoFlyZoneSettingsTest SOURCES NoFlyZoneSettingsTest.cpp LIBS Custom ZvtSettingsTestSupport ZvtTimerScaleTestSupport
             SHORT_TIMER_SCALE 0.01)
# The no-fly-zone catalogue over zone files written by ogr2ogr (gdal-bin).
zvt_add_test(NoFlyZoneCatalogueTest SOURCES NoFlyZoneCatalogueTest.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtVehicleTestSupport)
# The zone's point and leg tests against python3-shapely.
zvt_add_test(NoFlyZoneGeometryTest SOURCES NoFlyZoneGeometryTest.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtSettingsTestSupport)
# The no-fly-zone gate against the simulated ArduPilot vehicle: uploads, arming, guided moves, mission start.
zvt_add_test(NoFlyZoneGateTest SOURCES NoFlyZoneGateTest.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtVehicleTestSupport
             LABEL slow)
# The in-flight zone enforcement against the simulated ArduPilot vehicle.
zvt_add_test(NoFlyZoneFlightTest SOURCES NoFlyZoneFlightTest.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtVehicleTestSupport
             LABEL slow SHORT_TIMER_SCALE 0.2)
# The rudder-arming block against the simulated ArduPilot vehicle with its card folder and the remote-ID module on
# its DroneCAN bus (card files written and read with python3-cbor2).
zvt_add_test(NoFlyZoneRudderTest SOURCES NoFlyZoneRudderTest.cpp NoFlyZoneTestFiles.h SettingsCardFile.h
             LIBS Custom ZvtVehicleTestSupport LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 2)
# The no-fly-zone layers, banners and settings page in the assembled station's window, with the simulated vehicle.
zvt_add_test(NoFlyZoneScreenTest SOURCES NoFlyZoneScreenTest.cpp NoFlyZoneTestFiles.h
             LIBS App ZvtSimVehicle ZvtVehicleTestSupport ZvtSettingsTestSupport Qt6::Network LABEL slow XVFB PARTS 2)
target_include_directories(NoFlyZoneScreenTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(NoFlyZoneScreenTest)
# One in-flight no-fly-zone cycle with 400 zones and four vehicles. Not a test: run by hand.
zvt_add_benchmark(noflyzone_bench SOURCES NoFlyZoneBench.cpp NoFlyZoneTestFiles.h LIBS Custom ZvtVehicleTestSupport)
