# Tests of the ParamsExt plug-in (custom/plugins/ParamsExt).
# The parameter reset with the vehicle-kept settings against the simulated ArduPilot vehicle's card
# (python3-cbor2).
zvt_add_test(ParamsExtTest SOURCES ParamsExtTest.cpp SettingsCardFile.h LIBS Custom ZvtVehicleTestSupport LABEL slow)
