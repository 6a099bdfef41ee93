import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { roundTo, type InkMode, type InkPoint, type InkStroke } from './ink';
import { InkLayer, type InkLayerProps } from './InkLayer';
import { RecordingContext } from './testing/recordingInkContext';

// The canvas sits 10 px from the left and 20 px from the top of the page, 300 x 200 CSS px.
const LEFT = 10;
const TOP = 20;
const rect = (width = 300, height = 200) =>
  ({ left: LEFT, top: TOP, x: LEFT, y: TOP, width, height, right: LEFT + width, bottom: TOP + height }) as DOMRect;

const dot = (x: number, y: number, color = '#1d2433'): InkStroke => ({ color, size: 4, points: [[x, y, 0.5]] });

interface Sample {
  x: number;
  y: number;
  pressure?: number;
}

let context: RecordingContext;
let capture: ReturnType<typeof vi.fn>;

beforeEach(() => {
  context = new RecordingContext();
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
    () => context as unknown as CanvasRenderingContext2D,
  );
  vi.spyOn(HTMLCanvasElement.prototype, 'getBoundingClientRect').mockImplementation(() => rect());
  capture = vi.fn();
  HTMLCanvasElement.prototype.setPointerCapture = capture as (pointerId: number) => void;
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function renderLayer(props: Partial<InkLayerProps> = {}) {
  const onChange = vi.fn<(strokes: InkStroke[]) => void>();
  let current: InkLayerProps = { strokes: [], mode: 'pen', color: '#d93a2b', size: 4, onChange, ...props };
  const view = render(<InkLayer {...current} />);
  const canvas = view.container.querySelector('canvas') as HTMLCanvasElement;
  context.ops = [];

  // Sends one pointer event at local positions; several samples arrive as one event's coalesced ones.
  const send = (type: string, samples: Sample[], init: PointerEventInit = {}) => {
    const at = ({ x, y, pressure = 0.5 }: Sample): PointerEventInit => ({
      pointerId: 1,
      pointerType: 'mouse',
      buttons: 1,
      ...init,
      clientX: x + LEFT,
      clientY: y + TOP,
      pressure,
    });
    const last = samples[samples.length - 1] as Sample;
    const coalescedEvents = samples.length > 1 ? samples.map((sample) => new PointerEvent(type, at(sample))) : [];
    const event = new PointerEvent(type, { bubbles: true, cancelable: true, ...at(last), coalescedEvents });
    act(() => {
      canvas.dispatchEvent(event);
    });
    return event;
  };

  return {
    canvas,
    onChange,
    send,
    rerender: (next: Partial<InkLayerProps>) => {
      current = { ...current, ...next };
      view.rerender(<InkLayer {...current} />);
    },
    redraws: () => context.calls('clearRect').length,
  };
}

describe('InkLayer', () => {
  it.each(['off', 'pen', 'erase'] as InkMode[])('renders one labelled canvas in mode %s, drawn once', (mode) => {
    const layer = <InkLayer strokes={[dot(5, 5)]} mode={mode} color="#000" size={4} onChange={vi.fn()} />;
    const { container } = render(layer);
    const canvas = container.querySelector('canvas');
    expect(container.childElementCount).toBe(1);
    expect(canvas?.className).toBe(`ink-layer ink-${mode}`);
    expect(canvas?.getAttribute('aria-label')).toBe('Ink layer');
    expect(context.calls('clearRect')).toHaveLength(1);
    expect(context.calls('arc')).toHaveLength(1);
  });

  it('sizes its backing store by the device pixel ratio and follows the box while mounted', () => {
    vi.stubGlobal('devicePixelRatio', 2);
    const observers: { callback: () => void; disconnect: ReturnType<typeof vi.fn> }[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        disconnect = vi.fn();
        constructor(public callback: () => void) {
          observers.push(this);
        }
        observe() {}
      },
    );
    const layer = renderLayer({ strokes: [dot(5, 5)] });
    expect([layer.canvas.width, layer.canvas.height]).toStrictEqual([600, 400]);
    act(() => observers[0]?.callback());
    expect(context.ops).toStrictEqual([]);

    vi.mocked(HTMLCanvasElement.prototype.getBoundingClientRect).mockImplementation(() => rect(150.3, 0.2));
    act(() => observers[0]?.callback());
    expect([layer.canvas.width, layer.canvas.height]).toStrictEqual([301, 1]);
    expect(context.ops.slice(0, 2)).toStrictEqual([
      ['setTransform', 2, 0, 0, 2, 0, 0],
      ['clearRect', 0, 0, 150.5, 0.5],
    ]);
    expect(context.calls('arc')).toHaveLength(1);

    cleanup();
    expect(observers[0]?.disconnect).toHaveBeenCalled();
  });

  it('draws with the pen and colour a stroke began with, redrawing once per event, and hands over the list', () => {
    const before = dot(200, 150);
    const layer = renderLayer({ strokes: [before] });
    const down = layer.send('pointerdown', [{ x: 10, y: 10, pressure: 0.8 }], { pointerType: 'pen', pointerId: 7 });
    expect(down.defaultPrevented).toBe(true);
    expect(capture).toHaveBeenCalledWith(7);
    expect(layer.redraws()).toBe(1);

    layer.rerender({ color: '#1f6fd1', size: 8 });
    const move = layer.send(
      'pointermove',
      [
        { x: 10.5, y: 10, pressure: 0.9 },
        { x: 20.04, y: 10.06, pressure: 0.004 },
        { x: 30.26, y: 20.35, pressure: 1 },
        { x: 30.76, y: 20.35, pressure: 1 },
      ],
      { pointerType: 'pen', pointerId: 7 },
    );
    expect(move.defaultPrevented).toBe(true);
    expect(layer.redraws()).toBe(2);
    // The last redraw shows the stroke so far above the stored ink.
    const shown = context.calls('lineTo').slice(-4) as [number, number][];
    expect(shown.map(([x, y]) => [roundTo(x, 1000), roundTo(y, 1000)])).toStrictEqual([
      [10.5, 10],
      [20.04, 10.06],
      [30.26, 20.35],
      [30.76, 20.35],
    ]);
    expect(context.calls('arc').at(-1)?.slice(0, 2)).toStrictEqual([200, 150]);

    layer.send('pointerup', [{ x: 30.76, y: 20.35 }], { pointerType: 'pen', pointerId: 7 });
    expect(layer.onChange).toHaveBeenCalledTimes(1);
    expect(layer.onChange).toHaveBeenCalledWith([
      before,
      {
        color: '#d93a2b',
        size: 4,
        points: [
          [10, 10, 0.8],
          [20, 10.1, 0.05],
          [30.3, 20.4, 1],
          [30.8, 20.4, 1],
        ],
      },
    ]);
  });

  it.each<[string, (layer: ReturnType<typeof renderLayer>) => void, InkPoint[]]>([
    [
      'a mouse tap',
      (layer) => {
        layer.send('pointerdown', [{ x: 10.125, y: 10.375, pressure: 0.9 }]);
        layer.send('pointerup', [{ x: 10.125, y: 10.375 }]);
      },
      [[10.125, 10.375, 0.5]],
    ],
    [
      'a pen tap at pressure 0.01',
      (layer) => {
        layer.send('pointerdown', [{ x: 1, y: 2, pressure: 0.01 }], { pointerType: 'pen' });
        layer.send('pointerup', [{ x: 1, y: 2 }], { pointerType: 'pen' });
      },
      [[1, 2, 0.05]],
    ],
    [
      'a move without coalesced samples, kept unrounded',
      (layer) => {
        layer.send('pointerdown', [{ x: 1.25, y: 2, pressure: 0 }], { pointerType: 'pen' });
        layer.send('pointermove', [{ x: 5.625, y: 8.875, pressure: 0.333 }], { pointerType: 'pen' });
        layer.send('pointerup', [{ x: 5.625, y: 8.875 }], { pointerType: 'pen' });
      },
      [
        [1.25, 2, 0.5],
        [5.625, 8.875, 0.333],
      ],
    ],
    [
      'a pointer cancel after drawing',
      (layer) => {
        layer.send('pointerdown', [{ x: 0, y: 0 }], { pointerType: 'touch' });
        layer.send('pointermove', [{ x: 5, y: 0 }], { pointerType: 'touch' });
        layer.send('pointercancel', [{ x: 5, y: 0 }], { pointerType: 'touch' });
      },
      [
        [0, 0, 0.5],
        [5, 0, 0.5],
      ],
    ],
  ])('stores %s as it was drawn', (_name, gesture, points) => {
    const layer = renderLayer();
    gesture(layer);
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([{ color: '#d93a2b', size: 4, points }]);
  });

  it.each<[string, InkMode, number]>([
    ['in erase mode', 'erase', 1],
    ["with the pen's eraser end in pen mode", 'pen', 32],
  ])('erases whole strokes %s', (_name, mode, buttons) => {
    const near = dot(20, 10);
    const kept = dot(150, 150);
    const later = dot(100, 100);
    const layer = renderLayer({ mode, strokes: [near, kept, later] });
    const init = { buttons, pointerType: 'pen' };
    layer.send('pointerdown', [{ x: 50, y: 50 }], init);
    layer.send(
      'pointermove',
      [
        { x: 32, y: 10 },
        { x: 60, y: 60 },
        { x: 100, y: 112 },
      ],
      init,
    );
    expect(layer.redraws()).toBe(2);
    expect(context.calls('arc').at(-1)?.slice(0, 2)).toStrictEqual([150, 150]);
    expect(context.calls('arc')).toHaveLength(3 + 1);
    layer.send('pointerup', [{ x: 100, y: 112 }], init);
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([kept]);
  });

  it('reports nothing for an erase gesture that touches no stroke, and shows the ink again', () => {
    const layer = renderLayer({ mode: 'erase', strokes: [dot(100, 100)] });
    layer.send('pointerdown', [{ x: 10, y: 10 }]);
    layer.send('pointermove', [{ x: 20, y: 20 }]);
    layer.send('pointerup', [{ x: 20, y: 20 }]);
    expect(layer.onChange).not.toHaveBeenCalled();
    expect(layer.redraws()).toBe(3);
  });

  it('asks for room with each drawn sample within 40 px of the bottom, but not while erasing', () => {
    const onReach = vi.fn();
    const layer = renderLayer({ onReach, strokes: [dot(0, 0)] });
    const samples = [
      { x: 10, y: 159 },
      { x: 10, y: 160.5 },
      { x: 10, y: 230 },
    ];
    layer.send('pointerdown', [{ x: 10, y: 170 }]);
    layer.send('pointermove', samples);
    layer.send('pointerup', [{ x: 10, y: 230 }]);
    expect(onReach.mock.calls).toStrictEqual([[160.5], [230]]);

    onReach.mockClear();
    layer.rerender({ mode: 'erase' });
    layer.send('pointerdown', [{ x: 10, y: 170 }]);
    layer.send('pointermove', samples);
    layer.send('pointerup', [{ x: 10, y: 230 }]);
    expect(onReach).not.toHaveBeenCalled();
  });

  it('is only as tall as its ink while it takes no input, and covers the content while drawing', () => {
    const layer = renderLayer({ mode: 'off', strokes: [dot(10, 10)], extent: 90 });
    expect([layer.canvas.style.height, layer.canvas.style.maxHeight]).toStrictEqual(['90px', '100%']);
    layer.rerender({ mode: 'pen' });
    expect(layer.canvas.getAttribute('style') ?? '').not.toContain('height');
  });

  it('ignores every pointer event in mode off', () => {
    const layer = renderLayer({ mode: 'off', strokes: [dot(10, 10)] });
    const events = [
      layer.send('pointerdown', [{ x: 10, y: 10 }]),
      layer.send('pointermove', [{ x: 20, y: 20 }]),
      layer.send('pointerup', [{ x: 20, y: 20 }]),
    ];
    expect(events.map((event) => event.defaultPrevented)).toStrictEqual([false, false, false]);
    expect(capture).not.toHaveBeenCalled();
    expect(context.ops).toStrictEqual([]);
    expect(layer.onChange).not.toHaveBeenCalled();
  });

  it('keeps drawing when the pointer cannot be captured', () => {
    capture.mockImplementation(() => {
      throw new DOMException('No active pointer', 'NotFoundError');
    });
    const layer = renderLayer();
    layer.send('pointerdown', [{ x: 1, y: 1 }]);
    layer.send('pointerup', [{ x: 1, y: 1 }]);
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([{ color: '#d93a2b', size: 4, points: [[1, 1, 0.5]] }]);
  });

  it('leaves a running gesture to the pointer that began it', () => {
    const layer = renderLayer();
    layer.send('pointerdown', [{ x: 1, y: 1 }], { pointerId: 1 });
    layer.send('pointerdown', [{ x: 90, y: 90 }], { pointerId: 2 });
    layer.send('pointermove', [{ x: 95, y: 95 }], { pointerId: 2 });
    layer.send('pointerup', [{ x: 95, y: 95 }], { pointerId: 2 });
    expect(layer.onChange).not.toHaveBeenCalled();
    layer.send('pointermove', [{ x: 5, y: 1 }], { pointerId: 1 });
    layer.send('pointerup', [{ x: 5, y: 1 }], { pointerId: 1 });
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([
      {
        color: '#d93a2b',
        size: 4,
        points: [
          [1, 1, 0.5],
          [5, 1, 0.5],
        ],
      },
    ]);
  });

  it('redraws when the strokes change, and ends a gesture against the latest list', () => {
    const first = dot(100, 100);
    const arrived = dot(200, 180, '#1b8a4b');
    const layer = renderLayer({ strokes: [first] });
    layer.send('pointerdown', [{ x: 1, y: 1 }]);
    layer.rerender({ strokes: [first, arrived] });
    expect(layer.redraws()).toBe(2);
    expect(context.calls('arc').slice(-3).map(([x]) => x)).toStrictEqual([100, 200, 1]);
    layer.send('pointerup', [{ x: 1, y: 1 }]);
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([
      first,
      arrived,
      { color: '#d93a2b', size: 4, points: [[1, 1, 0.5]] },
    ]);
  });

  it('erases from a list that another page changed during the gesture, keeping what arrived', () => {
    const erased = dot(10, 10);
    const kept = dot(100, 100);
    const layer = renderLayer({ mode: 'erase', strokes: [erased, kept] });
    layer.send('pointerdown', [{ x: 10, y: 12 }]);
    const reloaded = [dot(10, 10), dot(100, 100), dot(180, 20, '#1b8a4b')];
    layer.rerender({ strokes: reloaded });
    layer.send('pointerup', [{ x: 10, y: 12 }]);
    expect(layer.onChange).toHaveBeenCalledExactlyOnceWith([reloaded[1], reloaded[2]]);
  });
});
