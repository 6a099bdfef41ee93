// While a dialog is up, or about to be, no key reaches the content behind it. A hold starts the moment
// a dialog is asked for (the press that asks, then the render, may lag behind the keys typed next), and
// the dialog shows itself into it: from then on Tab goes round its own stops, Escape answers as its
// Cancel, and any other key meant for the page behind is dropped and the focus put back in the dialog.
// Of holds taken at once (an update offer over the about box) only the one taken last listens.
import { nextTabStop } from './tabStops';

export interface HeldDialog {
  box: HTMLElement;
  // Where the focus goes when a key is aimed past the dialog; the box itself without one.
  first: HTMLElement | null;
  // Without one Escape does nothing.
  onEscape?: () => void;
}

export interface KeyboardHold {
  show: (dialog: HeldDialog) => void;
  release: () => void;
}

interface Hold {
  dialog: HeldDialog | null;
}

const holds: Hold[] = [];
// Escape and Enter pressed after a dialog was asked for and before it showed: they were meant for it.
let answersBeforeShown: ('Escape' | 'Enter')[] = [];

export function keyboardHeld(): boolean {
  return holds.length > 0;
}

function top(): Hold | undefined {
  return holds[holds.length - 1];
}

function drop(event: Event): void {
  event.preventDefault();
  event.stopPropagation();
}

function isTab(event: KeyboardEvent): boolean {
  // WebKitGTK names the key of Shift+Tab (ISO_Left_Tab) "Unidentified"; its code is still Tab.
  return (event.key === 'Tab' || event.code === 'Tab') && !event.ctrlKey && !event.altKey && !event.metaKey;
}

function focusInto(dialog: HeldDialog): void {
  (dialog.first ?? dialog.box).focus();
}

function onKeyDown(event: KeyboardEvent): void {
  const hold = top();
  // A key the page cannot name types and does nothing, and the host's closing follows such a key through
  // the view to learn that the page has taken every key before it: it must come back unhandled.
  if (!hold || (event.key === 'Unidentified' && event.code !== 'Tab')) return;
  const dialog = hold.dialog;
  if (!dialog) {
    drop(event);
    if (event.key === 'Escape' || event.key === 'Enter') answersBeforeShown.push(event.key);
    return;
  }
  if (isTab(event)) {
    drop(event);
    nextTabStop(dialog.box, document.activeElement, event.shiftKey).focus();
  } else if (event.key === 'Escape') {
    drop(event);
    dialog.onEscape?.();
  } else if (event.ctrlKey || event.metaKey || event.altKey) {
    // The page's shortcuts and the Edit keys (Ctrl+Z would undo the note's typing) act behind the dialog.
    drop(event);
  } else if (!(event.target instanceof Node && dialog.box.contains(event.target))) {
    drop(event);
    focusInto(dialog);
  }
}

// Text that arrives other than by a key press (an input method's commit) goes nowhere behind either.
function onBeforeInput(event: Event): void {
  const dialog = top()?.dialog;
  if (!(dialog && event.target instanceof Node && dialog.box.contains(event.target))) drop(event);
}

function answerBeforeShown(dialog: HeldDialog): void {
  const answer = answersBeforeShown[0];
  answersBeforeShown = [];
  if (answer === 'Escape') dialog.onEscape?.();
  else if (answer === 'Enter' && document.activeElement instanceof HTMLButtonElement) document.activeElement.click();
}

export function holdKeyboard(): KeyboardHold {
  const hold: Hold = { dialog: null };
  if (holds.length === 0) {
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('beforeinput', onBeforeInput, true);
  }
  holds.push(hold);
  return {
    show: (dialog) => {
      hold.dialog = dialog;
      focusInto(dialog);
      if (top() === hold) answerBeforeShown(dialog);
    },
    release: () => {
      const at = holds.indexOf(hold);
      if (at < 0) return;
      holds.splice(at, 1);
      if (holds.length > 0) return;
      answersBeforeShown = [];
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('beforeinput', onBeforeInput, true);
    },
  };
}

// For the press on a control whose click asks for a dialog: the view may hand the page the keys typed
// after the click before the click itself, so the keyboard is held from the press on. The hold ends once
// the press's click has run (and taken its own hold), or with the press given up.
export function holdFromPress(event: { button: number }): void {
  if (event.button !== 0) return;
  const hold = holdKeyboard();
  const end = () => {
    window.removeEventListener('mouseup', end, true);
    window.removeEventListener('pointercancel', end, true);
    window.removeEventListener('blur', end);
    // The click comes after the mouseup within the same task.
    setTimeout(hold.release, 0);
  };
  window.addEventListener('mouseup', end, true);
  window.addEventListener('pointercancel', end, true);
  // The window's own blur (a control's does not bubble): the button is let go of elsewhere.
  window.addEventListener('blur', end);
}
