// The controls inside a dialog that Tab stops at, and where Tab moves the focus among them.
const CANDIDATES = 'a[href], button, input, select, textarea, [tabindex]';

export function tabStops(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(CANDIDATES)).filter(
    (element) => element.tabIndex >= 0 && !element.matches(':disabled') && element.closest('[hidden]') === null,
  );
}

// Round the container's own stops, from the last to the first and back; the container itself when it has none.
export function nextTabStop(container: HTMLElement, active: Element | null, backwards: boolean): HTMLElement {
  const stops = tabStops(container);
  const at = active instanceof HTMLElement ? stops.indexOf(active) : -1;
  const next = at < 0 ? (backwards ? stops.length - 1 : 0) : (at + (backwards ? stops.length - 1 : 1)) % stops.length;
  return stops[next] ?? container;
}
