// The comparison pages' one canvas over the window's area at the screen's device pixels, with a
// still picture: the chart's white area with its axes, and a frame round the mechanism's box.
"use strict";
const Comparison = (() => {
  const ratio = window.devicePixelRatio || 1;
  const canvas = document.getElementById("window");
  canvas.width = Math.ceil(1219 * ratio);
  canvas.height = Math.ceil(532 * ratio);
  canvas.style.width = `${canvas.width / ratio}px`;
  canvas.style.height = `${canvas.height / ratio}px`;
  const ctx = canvas.getContext("2d", { alpha: false });
  ctx.fillStyle = "#efefef";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  // Boxes in the window's pixels: left, top, width, height.
  const box = [67, 53, 380, 400];
  const chart = [560, 24, 649, 489];
  ctx.fillStyle = "#fff";
  ctx.fillRect(...chart.map((v) => v * ratio));
  ctx.fillStyle = "#000";
  ctx.fillRect((chart[0] + 20) * ratio, (chart[1] + 467) * ratio, 600 * ratio, 1);
  ctx.fillRect((chart[0] + 20) * ratio, (chart[1] + 20) * ratio, 1, 447 * ratio);
  ctx.strokeStyle = "#000";
  ctx.strokeRect(box[0] * ratio - 0.5, box[1] * ratio - 0.5, box[2] * ratio + 1, box[3] * ratio + 1);
  return { ctx, ratio, box, chart };
})();
