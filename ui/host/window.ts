// Loaded on first use: the page's own window and the displays. Window commands always act on the
// calling window: the host takes it from the web view, so no label is sent.
import { LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';
import { listen, type UnlistenFn } from './event';
import { hostInvoke } from './invoke';

export interface WirePosition {
  x: number;
  y: number;
}

export interface WireSize {
  width: number;
  height: number;
}

export interface WireMonitor {
  name: string | null;
  position: WirePosition;
  size: WireSize;
  workArea?: { position: WirePosition; size: WireSize } | null;
  scaleFactor: number;
}

export interface MonitorInfo {
  name: string | null;
  position: PhysicalPosition;
  size: PhysicalSize;
  // The display less panels and docks.
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

const WINDOW_MOVED = 'host:window-moved';
const WINDOW_RESIZED = 'host:window-resized';

function windowCommand<T = null>(command: string, args?: Record<string, unknown>): Promise<T> {
  return hostInvoke<T>(`plugin:window|${command}`, args);
}

function positionFromWire({ x, y }: WirePosition): PhysicalPosition {
  return new PhysicalPosition(x, y);
}

function sizeFromWire({ width, height }: WireSize): PhysicalSize {
  return new PhysicalSize(width, height);
}

async function readPosition(command: string): Promise<PhysicalPosition> {
  return positionFromWire(await windowCommand<WirePosition>(command));
}

async function readSize(command: string): Promise<PhysicalSize> {
  return sizeFromWire(await windowCommand<WireSize>(command));
}

async function act(command: string, args?: Record<string, unknown>): Promise<void> {
  await windowCommand(command, args);
}

export class HostWindow {
  getOuterPosition(): Promise<PhysicalPosition> {
    return readPosition('outer_position');
  }

  getInnerPosition(): Promise<PhysicalPosition> {
    return readPosition('inner_position');
  }

  getInnerSize(): Promise<PhysicalSize> {
    return readSize('inner_size');
  }

  getOuterSize(): Promise<PhysicalSize> {
    return readSize('outer_size');
  }

  getScaleFactor(): Promise<number> {
    return windowCommand<number>('scale_factor');
  }

  setInnerSize(size: LogicalSize | PhysicalSize): Promise<void> {
    return act('set_size', { width: size.width, height: size.height, unit: size.unit });
  }

  setAlwaysOnTop(value: boolean): Promise<void> {
    return act('set_always_on_top', { value });
  }

  setFocus(): Promise<void> {
    return act('set_focus');
  }

  setTitle(title: string): Promise<void> {
    return act('set_title', { title });
  }

  minimize(): Promise<void> {
    return act('minimize');
  }

  // As the window's own close button: the close request first, then the window closes.
  closeWindow(): Promise<void> {
    return act('close');
  }

  // Closes at once, without a close request.
  destroy(): Promise<void> {
    return act('destroy');
  }

  // Call from a primary-button press: the host moves the window with the pointer until release.
  startDragging(): Promise<void> {
    return act('start_dragging');
  }

  toggleMaximize(): Promise<void> {
    return act('internal_toggle_maximize');
  }

  // The handler gets the new outer position.
  onWindowMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
    return listen<WirePosition>(WINDOW_MOVED, ({ payload }) => handler(positionFromWire(payload)));
  }

  // The handler gets the new inner size.
  onWindowResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
    return listen<WireSize>(WINDOW_RESIZED, ({ payload }) => handler(sizeFromWire(payload)));
  }
}

const own = new HostWindow();

export function currentHostWindow(): HostWindow {
  return own;
}

// A display that reports no work area counts as wholly usable.
function monitorFromWire(wire: WireMonitor): MonitorInfo {
  const area = wire.workArea ?? { position: wire.position, size: wire.size };
  return {
    name: wire.name ?? null,
    position: positionFromWire(wire.position),
    size: sizeFromWire(wire.size),
    workArea: { position: positionFromWire(area.position), size: sizeFromWire(area.size) },
    scaleFactor: wire.scaleFactor,
  };
}

export async function getAllMonitors(): Promise<MonitorInfo[]> {
  return (await windowCommand<WireMonitor[]>('available_monitors')).map(monitorFromWire);
}

export async function getPrimaryMonitor(): Promise<MonitorInfo | null> {
  const wire = await windowCommand<WireMonitor | null>('primary_monitor');
  return wire ? monitorFromWire(wire) : null;
}

// The display that holds the page's window.
export async function getCurrentMonitor(): Promise<MonitorInfo | null> {
  const wire = await windowCommand<WireMonitor | null>('current_monitor');
  return wire ? monitorFromWire(wire) : null;
}
