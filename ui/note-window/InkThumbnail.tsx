// A small read-only drawing of a note's ink, anchored at its top-left corner.
import { useEffect, useRef } from 'react';

import type { InkStroke } from './ink';
import { drawStroke, inkThumbnailScale, pixelRatio } from './inkDraw';
import './ink.css';

export interface InkThumbnailProps {
  strokes: InkStroke[];
  width: number;
  height: number;
}

export function InkThumbnail({ strokes, width, height }: InkThumbnailProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return;
    const ratio = pixelRatio();
    // Setting the backing size also clears ink left from an earlier list.
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    if (strokes.length === 0) return;
    const scale = ratio * inkThumbnailScale(strokes, width, height);
    context.setTransform(scale, 0, 0, scale, 0, 0);
    for (const stroke of strokes) drawStroke(context, stroke);
  }, [strokes, width, height]);

  return <canvas ref={canvasRef} className="ink-thumb" style={{ width, height }} />;
}
