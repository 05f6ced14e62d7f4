// The moves cncjs' gcode-toolpath makes of G-code files, one line each:
//   == FILE
//   KIND X Y Z CX CY SENSE FEED
// KIND is rapid, line or arc (CX, CY and SENSE, 1 counter-clockwise and -1
// clockwise, for arcs; 0 otherwise); FEED is the last F word it was given,
// 0 before the first. gcode-toolpath draws and keeps no feed: the F words are
// taken from the words it hands its handlers, as a sender built on it does.
// Usage: node toolpath-moves.js FILE...
'use strict';
const Toolpath = require('gcode-toolpath');

const out = [];
for (const file of process.argv.slice(2)) {
  out.push(`== ${file}`);
  let feed = 0;
  const toolpath = new Toolpath({
    addLine: (modal, from, to) => {
      out.push(`${modal.motion === 'G0' ? 'rapid' : 'line'} ${to.x} ${to.y} ${to.z} 0 0 0 ${feed}`);
    },
    addArcCurve: (modal, from, to, centre) => {
      out.push(`arc ${to.x} ${to.y} ${to.z} ${centre.x} ${centre.y} ${modal.motion === 'G3' ? 1 : -1} ${feed}`);
    },
  });
  for (const motion of ['G0', 'G1', 'G2', 'G3']) {
    const handler = toolpath.handlers[motion];
    toolpath.handlers[motion] = (params) => {
      if (params.F !== undefined) feed = params.F;
      handler(params);
    };
  }
  toolpath.handlers.F = (value) => {
    feed = value;
  };
  toolpath.loadFromStringSync(require('fs').readFileSync(file, 'latin1'));
}
process.stdout.write(out.join('\n') + '\n');
