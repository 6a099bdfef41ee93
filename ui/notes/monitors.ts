// The displays' work areas from the host, primary first.
import type { MonitorInfo } from '../host/window';
import { loadWindowModule } from '../host';
import type { WorkArea } from './layout';

export function workAreaOf(monitor: MonitorInfo): WorkArea {
  const { position, size } = monitor.workArea;
  return { x: position.x, y: position.y, w: size.width, h: size.height };
}

// Moves the first area at the primary's origin to the front, the others keeping their order.
export function primaryFirst(areas: readonly WorkArea[], primary: WorkArea | null): WorkArea[] {
  const list = [...areas];
  if (!primary) return list;
  const index = list.findIndex((area) => area.x === primary.x && area.y === primary.y);
  if (index > 0) list.unshift(...list.splice(index, 1));
  return list;
}

export async function hostWorkAreas(): Promise<WorkArea[]> {
  const { getAllMonitors, getPrimaryMonitor } = await loadWindowModule();
  const areas = (await getAllMonitors()).map(workAreaOf);
  const primary = await getPrimaryMonitor();
  return primaryFirst(areas, primary ? workAreaOf(primary) : null);
}
