// The ink records a note holds in `strokes`.

// [x, y, pressure]: CSS pixels from the ink canvas's top-left corner; pressure in [0.05, 1].
export type InkPoint = [number, number, number];

export interface InkStroke {
  color: string;
  size: number;
  points: InkPoint[];
}
