# Tests of the UomSpecification plug-in (custom/plugins/UomSpecification).
# The operation-management client: SM3, HMAC-SM3 and SM4 against openssl's.
zvt_add_test(UomCryptoTest SOURCES UomCryptoTest.cpp LIBS Custom)
# The service's HTTPS client against a local HTTPS server of a test CA, and tinyproxy as its proxy. The client's
# 30 s time-out is 3 s in the silent server's case.
zvt_add_test(UomHttpClientTest SOURCES UomHttpClientTest.cpp LIBS Custom ZvtTimerScaleTestSupport Qt6::Network LABEL slow
             SHORT_TIMER_SCALE 0.1)
# The network clock against a local HTTPS server's "Date" headers.
zvt_add_test(NetworkClockTest SOURCES NetworkClockTest.cpp LIBS Custom Qt6::Network LABEL slow)
# The service settings in a settings file with the proxy password in the secret store's file, and again in a
# keyring of its own, through tinyproxy; the plug-in with in-process vehicles.
zvt_add_test(UomSpecificationSettingsTest SOURCES UomSpecificationSettingsTest.cpp
             LIBS Custom ZvtVehicleTestSupport Qt6::Network Qt6::Qml LABEL slow)
add_test(NAME UomSpecificationSettingsKeyringTest
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-secret-service $<TARGET_FILE:UomSpecificationSettingsTest>
            proxyPassword)
set_tests_properties(UomSpecificationSettingsKeyringTest PROPERTIES
    LABELS slow TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVT_TEST_SECRET_SERVICE=running")
# The registration data store against the simulated ArduPilot vehicle's card (python3-cbor2) and its remote-ID
# module on the DroneCAN bus.
zvt_add_test(UomDataBaseManagerTest SOURCES UomDataBaseManagerTest.cpp SettingsCardFile.h
             LIBS Custom ZvtVehicleTestSupport LABEL slow SHORT_TIMER_SCALE 0.2)
# Registration verification and activation on the wire, against the service's stand-in (an HTTPS server of a test
# CA deciphering with openssl), with the operation log read by sqlite3.
zvt_add_test(UomVerifyManagerTest SOURCES UomVerifyManagerTest.cpp UomServiceStandIn.h
             LIBS Custom ZvtVehicleTestSupport Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.1)
# The CN region's arming check through the edition's core plug-in, against the simulated ArduPilot vehicle and the
# service's stand-in.
zvt_add_test(UomArmCheckTest SOURCES UomArmCheckTest.cpp UomServiceStandIn.h
             LIBS Custom ZvtVehicleTestSupport Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.1)
# The arming check in the assembled station's main window, with the simulated ArduPilot vehicle and the service's
# stand-in (the arm waits for the service's answer as long as in the product).
zvt_add_test(UomArmCheckScreenTest SOURCES UomArmCheckScreenTest.cpp UomServiceStandIn.h
             LIBS App ZvtVehicleTestSupport ZvtSimVehicle Qt6::Network LABEL slow XVFB)
target_include_directories(UomArmCheckScreenTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(UomArmCheckScreenTest)
# The remote-ID record from the simulated ArduPilot vehicle, read back by the GB 46750 decoder and by python3 struct,
# its sign against openssl's HMAC-SM3, and the start-up removal of old record files.
zvt_add_test(UomRidRecordTest SOURCES UomRidRecordTest.cpp LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow
             USES RemoteIdScanner)
# The remote-ID data upload on the wire while the simulated ArduPilot vehicle is armed, against the service's
# stand-in (down, silent, answering per case), with the record files read back by python3.
zvt_add_test(UomRidUploadTest SOURCES UomRidUploadTest.cpp UomServiceStandIn.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle Qt6::Network LABEL slow SHORT_TIMER_SCALE 0.1 PARTS 3)
# The operation-management settings page in the assembled station's window, with the simulated ArduPilot vehicle,
# the service's stand-in and remote-ID broadcasts fed through the registry.
zvt_add_test(UomPageScreenTest SOURCES UomPageScreenTest.cpp UomServiceStandIn.h RemoteIdTestFrames.h
             LIBS App ZvtVehicleTestSupport ZvtSimVehicle Qt6::Network LABEL slow XVFB
             USES RemoteIdScanner)
target_include_directories(UomPageScreenTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(UomPageScreenTest)
