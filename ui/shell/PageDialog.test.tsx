import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { PageDialog } from './PageDialog';
import { usePageDialog, type DialogRequest, type PageDialog as PageDialogState } from './usePageDialog';

afterEach(cleanup);

function request(text: string, withCancel: boolean) {
  const answer = vi.fn<(ok: boolean) => void>();
  return { text, withCancel, answer } satisfies DialogRequest;
}

// Keys reach the page's window as the focused control's key presses. Shift+Tab comes as WebKitGTK gives it.
function press(key: string, shiftKey = false) {
  const shiftTab = key === 'Tab' && shiftKey;
  fireEvent.keyDown(document.activeElement ?? document.body, {
    key: shiftTab ? 'Unidentified' : key,
    code: key,
    shiftKey,
  });
}

const focused = () => document.activeElement?.textContent;

function show(...requests: DialogRequest[]) {
  return render(
    <StrictMode>
      <button>Behind</button>
      {requests.map((shown) => (
        <PageDialog key={shown.text} request={shown} />
      ))}
    </StrictMode>,
  );
}

describe('the page dialog', () => {
  it.each([
    ['a question', true, 'Cancel', false],
    ['a message', false, 'OK', true],
  ])('%s starts on its harmless answer, which Escape also gives', (_case, withCancel, first, escapeAnswer) => {
    const asked = request('Sure?', withCancel);
    show(asked);
    expect(focused()).toBe(first);
    press('Escape');
    expect(asked.answer.mock.calls).toEqual([[escapeAnswer]]);
  });

  it('keeps Tab and Shift+Tab on its own buttons', () => {
    show(request('Sure?', true));
    const steps = [false, false, false, true, true].map((backwards) => {
      press('Tab', backwards);
      return focused();
    });
    expect(steps).toEqual(['OK', 'Cancel', 'OK', 'Cancel', 'OK']);
  });

  it('gives the focus back to the control that had it once it closes', () => {
    const asked = request('Sure?', true);
    const { rerender } = render(<button>Behind</button>);
    screen.getByText('Behind').focus();
    rerender(
      <>
        <button>Behind</button>
        <PageDialog request={asked} />
      </>,
    );
    expect(focused()).toBe('Cancel');
    rerender(<button>Behind</button>);
    expect(focused()).toBe('Behind');
  });

  it('leaves the keys to the dialog shown last while two are shown, and to the first once the last goes', () => {
    const under = request('Under', true);
    const over = request('Over', false);
    const { rerender } = show(under, over);
    expect(focused()).toBe('OK');
    press('Tab');
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    press('Escape');
    expect([under.answer.mock.calls, over.answer.mock.calls]).toEqual([[], [[true]]]);

    act(() => {
      rerender(
        <StrictMode>
          <button>Behind</button>
          <PageDialog key="Under" request={under} />
        </StrictMode>,
      );
    });
    screen.getByRole('button', { name: 'OK' }).focus();
    press('Tab');
    expect(focused()).toBe('Cancel');
    press('Escape');
    expect(under.answer.mock.calls).toEqual([[false]]);
  });

  it.each([
    ['Escape', false],
    ['Enter', false],
  ])('holds the keys from the moment it is asked for; %s typed before it shows answers it', async (answerKey, ok) => {
    let dialog: PageDialogState | null = null;
    const typed = vi.fn();
    function Page() {
      dialog = usePageDialog();
      return (
        <>
          <input aria-label="Behind" onKeyDown={(event) => typed(event.key)} />
          {dialog.request && <PageDialog request={dialog.request} />}
        </>
      );
    }
    render(<Page />);
    const behind = screen.getByLabelText('Behind');
    behind.focus();
    let answer: Promise<boolean> | undefined;
    // Asked and typed at before React renders the dialog.
    act(() => {
      answer = dialog!.confirm('Sure?');
      for (const key of ['a', 'z', answerKey]) fireEvent.keyDown(behind, { key });
    });
    expect(typed).not.toHaveBeenCalled();
    await expect(answer).resolves.toBe(ok);
    act(() => undefined);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    fireEvent.keyDown(behind, { key: 'b' });
    expect(typed.mock.calls).toEqual([['b']]);
  });
});
