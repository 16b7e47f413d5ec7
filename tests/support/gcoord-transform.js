// Prints the GCJ-02 position of each WGS-84 "lat,lon" argument as "lat,lon" with 12 decimals, one per line.
const gcoord = require('gcoord');

for (const arg of process.argv.slice(2)) {
    const [lat, lon] = arg.split(',').map(Number);
    const [gLon, gLat] = gcoord.transform([lon, lat], gcoord.WGS84, gcoord.GCJ02);
    console.log(`${gLat.toFixed(12)},${gLon.toFixed(12)}`);
}
