// The transparent canvas over a note's content that turns pointer input into strokes or erases them.
// It keeps no strokes of its own: each finished gesture hands the new list to its owner.
import { useCallback, useLayoutEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';

import {
  eraseStrokesAlong,
  eraseStrokesAt,
  inkPressure,
  isEraseGesture,
  simplifyPoints,
  toLocalPoint,
  type InkMode,
  type InkPoint,
  type InkStroke,
} from './ink';
import { paintInk, pixelRatio } from './inkDraw';
import './ink.css';

export interface InkLayerProps {
  strokes: InkStroke[];
  mode: InkMode;
  color: string;
  size: number;
  onChange: (strokes: InkStroke[]) => void;
  onReach?: (y: number) => void;
  // While the layer takes no input it needs only the height its ink reaches: a canvas as tall as a
  // long note's text would cost a backing store of hundreds of megabytes, made again on every resize.
  extent?: number;
}

const BOTTOM_ZONE = 40;

// One gesture belongs to the pointer that began it; a second finger or pen cannot cut it short.
interface Gesture {
  pointerId: number;
  liveStroke: InkStroke | null;
  erasePreview: InkStroke[] | null;
  // Where the eraser has been, to erase again from a list that changes while the gesture runs.
  erasedAt: [number, number][];
}

function sampleOf(event: PointerEvent, rect: DOMRect): InkPoint {
  const [x, y] = toLocalPoint(event.clientX, event.clientY, rect);
  return [x, y, inkPressure(event.pressure, event.pointerType)];
}

function samplesOf(event: PointerEvent): PointerEvent[] {
  const coalesced = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : [];
  return coalesced.length > 0 ? coalesced : [event];
}

export function InkLayer(props: InkLayerProps) {
  const { strokes, mode, extent } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const propsRef = useRef(props);
  const strokesRef = useRef(strokes);
  const gestureRef = useRef<Gesture | null>(null);

  const redrawInk = useCallback(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return;
    const gesture = gestureRef.current;
    const shown = gesture?.erasePreview ?? strokesRef.current;
    paintInk(context, pixelRatio(), canvas.width, canvas.height, shown, gesture?.liveStroke ?? null);
  }, []);

  useLayoutEffect(() => {
    propsRef.current = props;
  });

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    // Setting the backing size clears the canvas, so an observation without a new size keeps it.
    const fitCanvas = (always: boolean) => {
      const ratio = pixelRatio();
      const box = canvas.getBoundingClientRect();
      const width = Math.max(1, Math.round(box.width * ratio));
      const height = Math.max(1, Math.round(box.height * ratio));
      if (!always && width === canvas.width && height === canvas.height) return;
      canvas.width = width;
      canvas.height = height;
      redrawInk();
    };
    fitCanvas(true);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => fitCanvas(false));
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [redrawInk]);

  useLayoutEffect(() => {
    // At mount fitCanvas has just drawn this very list.
    if (strokesRef.current === strokes) return;
    strokesRef.current = strokes;
    const gesture = gestureRef.current;
    if (gesture?.erasePreview) gesture.erasePreview = eraseStrokesAlong(strokes, gesture.erasedAt);
    redrawInk();
  }, [strokes, redrawInk]);

  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const { mode: current, color, size } = propsRef.current;
    if (current === 'off' || gestureRef.current) return;
    event.preventDefault();
    const canvas = event.currentTarget;
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the gesture still works while the pointer stays over the layer.
    }
    const point = sampleOf(event.nativeEvent, canvas.getBoundingClientRect());
    gestureRef.current = isEraseGesture(current, event.buttons)
      ? {
          pointerId: event.pointerId,
          liveStroke: null,
          erasePreview: eraseStrokesAt(strokesRef.current, point[0], point[1]),
          erasedAt: [[point[0], point[1]]],
        }
      : { pointerId: event.pointerId, liveStroke: { color, size, points: [point] }, erasePreview: null, erasedAt: [] };
    redrawInk();
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const gesture = gestureRef.current;
    const { mode: current, onReach } = propsRef.current;
    if (current === 'off' || !gesture || event.pointerId !== gesture.pointerId) return;
    event.preventDefault();
    const rect = event.currentTarget.getBoundingClientRect();
    for (const sample of samplesOf(event.nativeEvent)) {
      const point = sampleOf(sample, rect);
      if (gesture.liveStroke) {
        if (onReach && point[1] > rect.height - BOTTOM_ZONE) onReach(point[1]);
        gesture.liveStroke.points.push(point);
      } else if (gesture.erasePreview) {
        gesture.erasePreview = eraseStrokesAt(gesture.erasePreview, point[0], point[1]);
        gesture.erasedAt.push([point[0], point[1]]);
      }
    }
    redrawInk();
  };

  // Up and cancel end a gesture alike: a cancelled stroke keeps what was drawn.
  const onPointerEnd = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const gesture = gestureRef.current;
    if (!gesture || event.pointerId !== gesture.pointerId) return;
    gestureRef.current = null;
    const { onChange } = propsRef.current;
    const latest = strokesRef.current;
    if (gesture.liveStroke) {
      const { color, size, points } = gesture.liveStroke;
      onChange([...latest, { color, size, points: simplifyPoints(points) }]);
    } else if (gesture.erasePreview) {
      if (gesture.erasePreview.length === latest.length) redrawInk();
      else onChange(gesture.erasePreview);
    }
  };

  return (
    <canvas
      ref={canvasRef}
      className={`ink-layer ink-${mode}`}
      style={mode === 'off' && extent !== undefined ? { bottom: 'auto', height: `${extent}px`, maxHeight: '100%' } : undefined}
      aria-label="Ink layer"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
    />
  );
}
