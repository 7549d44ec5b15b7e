// The comparison pages' canvases at the screen's device pixels: the mechanism's box and the chart.
"use strict";
const Comparison = (() => {
  const ratio = window.devicePixelRatio || 1;
  function surface(id, width, height, background) {
    const canvas = document.getElementById(id);
    canvas.width = Math.ceil(width * ratio);
    canvas.height = Math.ceil(height * ratio);
    canvas.style.width = `${canvas.width / ratio}px`;
    canvas.style.height = `${canvas.height / ratio}px`;
    const ctx = canvas.getContext("2d", { alpha: false });
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    return { canvas, ctx, ratio };
  }
  const boxWidth = 380;
  const boxHeight = 400;
  const box = surface("box", boxWidth, boxHeight, "#efefef");
  const trace = surface("trace", 649, 489, "#fff");
  // A still picture in both: a frame round the box and the chart's axes.
  box.ctx.strokeStyle = "#000";
  box.ctx.strokeRect(0.5, 0.5, box.canvas.width - 1, box.canvas.height - 1);
  trace.ctx.fillStyle = "#000";
  trace.ctx.fillRect(20 * ratio, 467 * ratio, 600 * ratio, 1);
  trace.ctx.fillRect(20 * ratio, 20 * ratio, 1, 447 * ratio);
  return { box, trace, boxWidth, boxHeight };
})();
