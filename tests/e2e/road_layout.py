"""Where the road of one exam clicks: the controls it uses, from the programs' layout tables
(left, top, width, height in twips, 15 to a pixel), and what it expects to see there."""

TWIPS_PER_PIXEL = 15

# Client sizes in pixels; Resultor's and Quizsmith's lie below their menu bars.
CLIENT_SIZES = {'Questionnaire': (478, 212), 'Resultor': (377, 191), 'Quizsmith': (287, 190)}

# Quizsmith's controls.
ADD_QUESTION = (1440, 0, 1215, 375)
ANSWER_BOXES = [(840, 480 * (index + 1), 3015, 285) for index in range(5)]
CORRECT_OPTIONS = [(3960, 960 + 480 * index, 255, 255) for index in range(4)]

# Questionnaire's controls.
EMPLOYEE_NUM = (2040, 2160, 2055, 285)
FIRST = (2040, 2520, 2055, 285)
LAST = (2040, 2880, 2055, 285)
GO = (4440, 2160, 1095, 975)
GO_RESIZED = (4440, 2160, 161 * 15, 41 * 15)
ANSWER_OPTIONS = [(0, 720 + 480 * index, 7095, 495) for index in range(4)]
# Its clock runs here on the question screens.
PROGRESS_LINE = (0, 2880, 4455, 375)
# A radio button takes clicks on its mark and caption only, so the click goes to the mark.
RADIO_MARK_X = 7
# The correct answer's background on the Continue screen.
CORRECT_GREEN = (0, 192, 0)

# Resultor's controls.
DELETE_RECORD = (1560, 0, 1215, 255)

# Where the captions lie on each screen, for comparing two systems' screenshots of it
# (screens_alike.py): name, (left, top, width, height) in twips from the layout tables, and what
# may differ there besides the text: TEXT nothing, CLOCK where the line ends (a time, a date in
# the locale's form), ROWS where each row of a list lies (its height is the style's). A caption's
# place ends where a control stacked above it begins; a button's is its face within its frame and
# its focus frame, a text box's the text within its frame, a drop-down's its text left of the
# arrow.
TEXT, CLOCK, ROWS = 'text', 'clock', 'rows'
_EXAM_SIGN_IN = [
    ('Label0', (120, 120, 6975, 615), TEXT), ('Label1', (120, 600, 6975, 735), TEXT),
    ('Label2', (120, 1320, 6975, 375), TEXT), ('Label3', (240, 2160, 1800, 375), TEXT),
    ('Label4', (0, 2520, 2040, 375), TEXT), ('Label5', (0, 2880, 2040, 375), TEXT),
    ('Go', (4515, 2235, 945, 825), TEXT), ('StopEnd', (5835, 2235, 945, 825), TEXT),
]
_EXAM_QUESTION = [
    ('Label0', (120, 120, 6975, 615), TEXT),
    *[(f'Answer{index}', (270, 720 + 480 * index, 6825 if index < 3 else 4170, 495), TEXT) for index in range(4)],
    ('Go', (4515, 2235, 2265, 465), TEXT), ('Label5', (0, 2880, 7095, 330), CLOCK),
]
_EXAM_SUMMARY = [
    ('Label0', (120, 120, 6975, 480), TEXT), ('Label1', (120, 600, 6975, 720), TEXT),
    ('Label2', (120, 1320, 6975, 375), TEXT), ('Go', (4515, 2235, 2265, 465), TEXT),
    ('Label5', (0, 2880, 7095, 330), CLOCK),
]
_RESULTOR = [
    ('EmployeeBox', (45, 30, 1200, 255), TEXT), ('DeleteRecord', (1620, 45, 1080, 165), TEXT),
    ('Label', (4410, 0, 1245, 240), TEXT), ('WrongList', (4485, 285, 1125, 2505), ROWS),
    *[(f'EmployeeStatsLabel{index}', (0, 360 * (index + 1) - 15, 4395, 255), CLOCK if index in (2, 3) else TEXT)
      for index in range(6)],
]
_QUIZSMITH = [
    ('QuestionLabel0', (0, 0, 840, 375), TEXT), ('QuestionList', (885, 30, 270, 255), TEXT),
    ('AddQuestion', (1485, 45, 1125, 285), TEXT), ('DeleteQuestion', (2685, 45, 1485, 285), TEXT),
    *[(f'QuestionLabel{index + 1}', (0, 480 * (index + 1), 840, 255), TEXT) for index in range(5)],
    *[(f'Answer{index}', (900, 480 * (index + 1) + 45, 2895, 195), TEXT) for index in range(5)],
]
CAPTION_PLACES = {
    'questionnaire-sign-in': ('Questionnaire', _EXAM_SIGN_IN),
    'questionnaire-question': ('Questionnaire', _EXAM_QUESTION),
    'questionnaire-correct-answer': ('Questionnaire', _EXAM_QUESTION),
    'questionnaire-summary': ('Questionnaire', _EXAM_SUMMARY),
    'resultor-results': ('Resultor', _RESULTOR),
    'resultor-deleted': ('Resultor', _RESULTOR),
    'quizsmith-empty': ('Quizsmith', _QUIZSMITH),
    'quizsmith-editor': ('Quizsmith', _QUIZSMITH),
}
