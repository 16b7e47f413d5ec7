#pragma once

// The values a deployment of the operation-management client supplies: the hosts of the registration service
// and of the flight-data receiver, the web server of the network clock, and the text of the fixed IV of the
// enciphered request bodies. A build for another deployment defines them on its compiler command line.

#ifndef MRV_UOM_REGISTRATION_HOST
#define MRV_UOM_REGISTRATION_HOST "https://uom.morvane.example"
#endif

#ifndef MRV_UOM_FLIGHT_DATA_HOST
#define MRV_UOM_FLIGHT_DATA_HOST "https://rid.morvane.example"
#endif

#ifndef MRV_UOM_NETWORK_CLOCK_URL
#define MRV_UOM_NETWORK_CLOCK_URL "https://www.morvane.example/"
#endif

// 16 characters: their bytes are the IV.
#ifndef MRV_UOM_SM4_IV_TEXT
#define MRV_UOM_SM4_IV_TEXT "MrvUomSm4Iv2024!"
#endif
