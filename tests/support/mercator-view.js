// For each argument "cLon,cLat,zoom,bearing,width,height,lon,lat,px,py" prints "x,y,lon,lat": where (lon, lat)
// shows in a 256-pixel-tile Web Mercator view centred on (cLon, cLat) and turned by bearing (degrees clockwise,
// the world copy nearest the centre), and the coordinate under the view point (px, py).
const { SphericalMercator } = require('@mapbox/sphericalmercator');

const merc = new SphericalMercator({ size: 256 });
const half = Math.PI * 6378137; // metres from the centre of the world to its edge

function toWorld(lon, lat) {
    const [mx, my] = merc.forward([lon, lat]);
    return [(mx + half) / (2 * half), (half - my) / (2 * half)];
}

for (const arg of process.argv.slice(2)) {
    const [cLon, cLat, zoom, bearing, width, height, lon, lat, px, py] = arg.split(',').map(Number);
    const size = 256 * Math.pow(2, zoom);
    const r = (bearing * Math.PI) / 180;
    const [cx, cy] = toWorld(cLon, cLat);
    let [wx, wy] = toWorld(lon, lat);
    wx -= Math.round(wx - cx);
    const dx = (wx - cx) * size;
    const dy = (wy - cy) * size;
    // Turning the view by the bearing turns the world the other way.
    const x = dx * Math.cos(-r) - dy * Math.sin(-r) + width / 2;
    const y = dx * Math.sin(-r) + dy * Math.cos(-r) + height / 2;
    const ox = px - width / 2;
    const oy = py - height / 2;
    const bx = (ox * Math.cos(r) - oy * Math.sin(r)) / size + cx;
    const by = (ox * Math.sin(r) + oy * Math.cos(r)) / size + cy;
    let [iLon, iLat] = merc.inverse([bx * 2 * half - half, half - by * 2 * half]);
    iLon = ((((iLon + 180) % 360) + 360) % 360) - 180;
    console.log(`${x.toFixed(6)},${y.toFixed(6)},${iLon.toFixed(9)},${iLat.toFixed(9)}`);
}
