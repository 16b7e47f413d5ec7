// Reads polygons as JSON from standard input, [[outer ring, hole, ...], ...] with rings as [[x, y], ...], and
// prints for each the number of triangles and their total area that earcut gives, one polygon per line.
import earcut, {flatten} from 'earcut';
import {readFileSync} from 'node:fs';

const polygons = JSON.parse(readFileSync(0, 'utf8'));
for (const rings of polygons) {
    const data = flatten(rings);
    const triangles = earcut(data.vertices, data.holes, data.dimensions);
    let area = 0;
    for (let i = 0; i < triangles.length; i += 3) {
        const [a, b, c] = [triangles[i] * 2, triangles[i + 1] * 2, triangles[i + 2] * 2];
        const v = data.vertices;
        area += Math.abs((v[b] - v[a]) * (v[c + 1] - v[a + 1]) - (v[b + 1] - v[a + 1]) * (v[c] - v[a])) / 2;
    }
    console.log(`${triangles.length / 3} ${area.toFixed(6)}`);
}
