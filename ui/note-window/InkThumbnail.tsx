// A small read-only drawing of a note's ink, anchored at its top-left corner.
import { useEffect, useRef, useState, type RefObject } from 'react';

import type { InkStroke } from './ink';
import { drawStroke, inkThumbnailScale, pixelRatio } from './inkDraw';
import './ink.css';

export interface InkThumbnailProps {
  strokes: InkStroke[];
  width: number;
  height: number;
}

// Drawn a little before it scrolls in, in the page and in any scrolling box around it.
const NEAR_MARGIN = '200px';

// Turns true once the element comes near the viewport and stays true: a board of many inked
// notes draws only the thumbnails that can be seen.
function useNearViewport(ref: RefObject<Element | null>): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (near || !element) return;
    if (typeof IntersectionObserver === 'undefined') {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setNear(true);
      },
      { rootMargin: NEAR_MARGIN, scrollMargin: NEAR_MARGIN },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, near]);
  return near;
}

export function InkThumbnail({ strokes, width, height }: InkThumbnailProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const near = useNearViewport(canvasRef);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!near || !canvas) return;
    const context = canvas.getContext('2d');
    if (!context) return;
    const ratio = pixelRatio();
    // Setting the backing size also clears ink left from an earlier list.
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    if (strokes.length === 0) return;
    const scale = ratio * inkThumbnailScale(strokes, width, height);
    context.setTransform(scale, 0, 0, scale, 0, 0);
    for (const stroke of strokes) drawStroke(context, stroke);
  }, [near, strokes, width, height]);

  return <canvas ref={canvasRef} className="ink-thumb" style={{ width, height }} />;
}
