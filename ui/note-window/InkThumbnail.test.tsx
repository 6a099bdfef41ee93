import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { InkStroke } from './ink';
import { RecordingContext } from './testing/recordingInkContext';
import { InkThumbnail } from './InkThumbnail';

const line = (toX: number, toY: number): InkStroke => ({
  color: '#1f6fd1',
  size: 4,
  points: [
    [4, 4, 0.5],
    [toX, toY, 0.5],
  ],
});

// Reports its targets on demand, or as in view at once while `inViewAtOnce` is set.
class FakeObserver {
  static last: FakeObserver | null = null;
  static inViewAtOnce = true;
  targets: Element[] = [];
  constructor(
    private readonly callback: IntersectionObserverCallback,
    readonly options?: IntersectionObserverInit,
  ) {
    FakeObserver.last = this;
  }
  observe(target: Element) {
    this.targets.push(target);
    if (FakeObserver.inViewAtOnce) this.report(true);
  }
  report(isIntersecting: boolean) {
    const entries = this.targets.map((target) => ({ target, isIntersecting }) as IntersectionObserverEntry);
    this.callback(entries, this as unknown as IntersectionObserver);
  }
  disconnect() {
    this.targets = [];
  }
}

let context: RecordingContext;

beforeEach(() => {
  context = new RecordingContext();
  FakeObserver.last = null;
  FakeObserver.inViewAtOnce = true;
  vi.stubGlobal('IntersectionObserver', FakeObserver);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
    () => context as unknown as CanvasRenderingContext2D,
  );
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('InkThumbnail', () => {
  it.each([
    ['ink reaching x = 392 at half size', line(392, 30), 1, 0.5],
    ['ink within 192 x 62 px at full size', line(192, 62), 1, 1],
    ['ink within 192 x 62 px sharp at pixel ratio 2', line(192, 62), 2, 2],
  ])('draws %s in a 200 x 70 thumbnail', (_name, stroke, ratio, transform) => {
    vi.stubGlobal('devicePixelRatio', ratio);
    const { container } = render(<InkThumbnail strokes={[stroke]} width={200} height={70} />);
    const canvas = container.querySelector('canvas') as HTMLCanvasElement;
    expect(canvas.className).toBe('ink-thumb');
    expect([canvas.style.width, canvas.style.height]).toStrictEqual(['200px', '70px']);
    expect([canvas.width, canvas.height]).toStrictEqual([200 * ratio, 70 * ratio]);
    expect(context.ops[0]).toStrictEqual(['setTransform', transform, 0, 0, transform, 0, 0]);
    expect(context.calls('lineTo')).toStrictEqual([stroke.points[1]?.slice(0, 2)]);
  });

  it('draws again when the strokes change, and draws nothing for an empty list', () => {
    const view = render(<InkThumbnail strokes={[line(10, 10)]} width={200} height={70} />);
    const canvas = view.container.querySelector('canvas') as HTMLCanvasElement;
    context.ops = [];
    view.rerender(<InkThumbnail strokes={[line(10, 10), line(20, 20)]} width={200} height={70} />);
    expect(context.calls('stroke')).toHaveLength(2);

    context.ops = [];
    canvas.width = 5;
    view.rerender(<InkThumbnail strokes={[]} width={200} height={70} />);
    expect(context.ops).toStrictEqual([]);
    // A new backing size clears what the earlier list drew.
    expect(canvas.width).toBe(200);
  });

  it('draws only once it comes near the viewport, then the strokes of that moment', () => {
    FakeObserver.inViewAtOnce = false;
    const view = render(<InkThumbnail strokes={[line(10, 10)]} width={200} height={70} />);
    view.rerender(<InkThumbnail strokes={[line(30, 40)]} width={200} height={70} />);
    const observer = FakeObserver.last as FakeObserver;
    act(() => observer.report(false));
    expect(context.ops).toStrictEqual([]);

    act(() => observer.report(true));
    expect(context.calls('lineTo')).toStrictEqual([[30, 40]]);
    expect(observer.targets).toStrictEqual([]);
  });
});
