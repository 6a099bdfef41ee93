// Loaded on first use: sizes and positions in logical pixels (CSS pixels) or physical pixels
// (device pixels); physical = logical x the display's scale factor. Conversions do not round.

export class LogicalSize {
  readonly unit = 'logical';
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}

  toPhysical(scaleFactor: number): PhysicalSize {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
  }
}

export class PhysicalSize {
  readonly unit = 'physical';
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}

  toLogical(scaleFactor: number): LogicalSize {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }
}

export class LogicalPosition {
  readonly unit = 'logical';
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}

  toPhysical(scaleFactor: number): PhysicalPosition {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
  }
}

export class PhysicalPosition {
  readonly unit = 'physical';
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}

  toLogical(scaleFactor: number): LogicalPosition {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }
}
