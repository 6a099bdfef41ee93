// A 2D context for tests that records every drawing call and property write in order, for pages
// (happy-dom) that have no canvas drawing.
import type { InkContext } from '../inkDraw';

export type InkOp = [string, ...unknown[]];

export class RecordingContext implements InkContext {
  ops: InkOp[] = [];

  #write(name: string, value: unknown) {
    this.ops.push([name, value]);
  }

  set strokeStyle(value: string) {
    this.#write('strokeStyle', value);
  }
  set fillStyle(value: string) {
    this.#write('fillStyle', value);
  }
  set lineCap(value: CanvasLineCap) {
    this.#write('lineCap', value);
  }
  set lineJoin(value: CanvasLineJoin) {
    this.#write('lineJoin', value);
  }
  set lineWidth(value: number) {
    this.#write('lineWidth', value);
  }
  // Reads are never made by the code under test; they only satisfy the context's type.
  get strokeStyle(): string {
    return '';
  }
  get fillStyle(): string {
    return '';
  }
  get lineCap(): CanvasLineCap {
    return 'butt';
  }
  get lineJoin(): CanvasLineJoin {
    return 'miter';
  }
  get lineWidth(): number {
    return 1;
  }

  setTransform(...args: unknown[]): void {
    this.ops.push(['setTransform', ...args]);
  }
  clearRect(...args: number[]): void {
    this.ops.push(['clearRect', ...args]);
  }
  beginPath(): void {
    this.ops.push(['beginPath']);
  }
  moveTo(x: number, y: number): void {
    this.ops.push(['moveTo', x, y]);
  }
  lineTo(x: number, y: number): void {
    this.ops.push(['lineTo', x, y]);
  }
  stroke(): void {
    this.ops.push(['stroke']);
  }
  arc(...args: unknown[]): void {
    this.ops.push(['arc', ...args]);
  }
  fill(): void {
    this.ops.push(['fill']);
  }

  // The calls named `name`, without their name.
  calls(name: string): unknown[][] {
    return this.ops.filter((op) => op[0] === name).map((op) => op.slice(1));
  }
}
