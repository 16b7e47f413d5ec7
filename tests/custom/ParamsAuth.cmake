# Tests of the ParamsAuth plug-in (custom/plugins/ParamsAuth).
# The parameter lock's password store, hashes recomputed with sha256sum.
zvt_add_test(ParamsAuthTest SOURCES ParamsAuthTest.cpp LIBS Custom ZvtVehicleTestSupport)
